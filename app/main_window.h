// The main window: the address box, the Start button, the article labels, the
// picture list, the status bar and the queue's timer.
//
// Every control carries its name as its objectName (编辑框1, 按钮1, 超级列表框1,
// 状态条1, 标签1 to 标签6, 时钟1). Places are pixels in the client area; the outer
// size, frame included, is 380 x 290 with its top-left corner at 50, 50.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <memory>

#include "queue/program_state.h"
#include "queue/window_port.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace yj {

class QtWindowPort;

inline constexpr int kWindowLeft = 50;
inline constexpr int kWindowTop = 50;
inline constexpr int kWindowOuterWidth = 380;
inline constexpr int kWindowOuterHeight = 290;
inline constexpr int kStatusPartWidth = 480;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(std::shared_ptr<ProgramState> state);
  ~MainWindow() override;

  // The front end for the harvest and the download queue; callable from any thread.
  const std::shared_ptr<QtWindowPort>& Port() const { return port_; }

  // A click on 按钮1: check the address and start the harvest.
  void OnStartClicked();
  // A key pressed in 编辑框1 (a Qt key code); Enter and Return act like 按钮1.
  // True when the key was taken.
  bool OnAddressKeyDown(int key);
  // The left mouse button pressed in 编辑框1: the box is emptied, every time.
  void OnAddressMouseDown();
  // A tick of 时钟1, or one asked for by a download that has ended.
  void OnTimerTick();

  QLineEdit* AddressBox() const { return addressBox_; }
  QPushButton* StartButton() const { return startButton_; }
  QTreeWidget* PictureList() const { return pictureList_; }
  QLabel* StatusPart() const { return statusPart_; }
  QLabel* InfoLabelWidget(InfoLabel label) const;
  QTimer* Timer() const { return timer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Keeps the outer size at 380 x 290 once the frame around the client area is known.
  void FitOuterSize();

  std::shared_ptr<ProgramState> state_;
  std::shared_ptr<QtWindowPort> port_;
  QLineEdit* addressBox_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* authorLabel_ = nullptr;
  QLabel* musicLabel_ = nullptr;
  QTreeWidget* pictureList_ = nullptr;
  QLabel* statusPart_ = nullptr;
  QTimer* timer_ = nullptr;
  QSize fittedFrame_{-1, -1};  // frame width and height the client size was last fitted to
};

}  // namespace yj

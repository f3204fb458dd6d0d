// The main window: the address box, the Start button, the article labels, the
// picture list, the status bar and the queue's timer.
//
// Every control carries its name as its objectName (编辑框1, 按钮1, 超级列表框1,
// 状态条1, 标签1 to 标签6, 时钟1). Places are pixels in the client area; the outer
// size, frame included, is 380 x 290 with its top-left corner at 50, 50.
//
// Beyond the design's controls the window shows its work: each picture row
// carries its state, a progress bar and an n/N count sit in the status bar
// while pictures arrive, reasons and notices appear beside the status text, saved
// pictures, their folder and the run's album open from the list, and an address
// dropped onto the window goes into the address box.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "article/article_record.h"
#include "program/program_state.h"
#include "program/window_port.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace yj {

class PictureRows;
class QtWindowPort;
class StatusLine;

inline constexpr int kWindowLeft = 50;
inline constexpr int kWindowTop = 50;
inline constexpr int kWindowOuterWidth = 380;
inline constexpr int kWindowOuterHeight = 290;
inline constexpr int kStatusPartWidth = 480;
// The progress in the status bar is redrawn at most this often.
inline constexpr int kProgressRefreshMs = 100;

// Hands a file or web address to the desktop (QDesktopServices::openUrl unless
// replaced); false when nothing could open it.
using UrlOpener = std::function<bool(const QUrl& url)>;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(std::shared_ptr<ProgramState> state);
  ~MainWindow() override;

  // The front end for the harvest and the download queue; callable from any thread.
  const std::shared_ptr<QtWindowPort>& Port() const { return port_; }
  // Replaces the desktop for opening pictures, folders and albums (an empty opener restores it).
  void SetUrlOpener(UrlOpener opener);

  // A click on 按钮1: check the address and start the harvest.
  void OnStartClicked();
  // A key pressed in 编辑框1 (a Qt key code); Enter and Return act like 按钮1.
  // True when the key was taken.
  bool OnAddressKeyDown(int key);
  // The left mouse button pressed in 编辑框1: the box is emptied, every time.
  void OnAddressMouseDown();
  // A tick of 时钟1, or one asked for by a download that has ended.
  void OnTimerTick();

  // What the queue and the harvest report beyond the controls (UI thread).
  void OnPictureStarted(int32_t number, int attempt);
  void OnPictureFinished(const PictureRecord& record);
  void OnRunFinished(const ArticleRecord& article);
  void OnPageFailed(const Text& reason);
  void OnNotice(const Text& text);
  // Redraws the progress from the queue's counters when a download has news.
  void RefreshProgress();

  // The actions of a picture row, as its context menu offers them.
  std::unique_ptr<QMenu> RowMenu(QTreeWidgetItem* item);
  // A double-click on a row: a saved picture opens in the desktop's viewer.
  void OnRowActivated(QTreeWidgetItem* item);
  // The album of the last run (<folder>/index.html), opened when it exists.
  bool OpenAlbum();

  QLineEdit* AddressBox() const { return addressBox_; }
  QPushButton* StartButton() const { return startButton_; }
  QTreeWidget* PictureList() const { return pictureList_; }
  QLabel* StatusPart() const;
  StatusLine& Status() const { return *status_; }
  PictureRows& Rows() const { return *rows_; }
  QLabel* InfoLabelWidget(InfoLabel label) const;
  QTimer* Timer() const { return timer_; }
  QTimer* ProgressTimer() const { return progressTimer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Keeps the outer size at 380 x 290 once the frame around the client area is known.
  void FitOuterSize();
  void BuildControls();
  // A new run starts: nothing of the last one stays in the status bar.
  void ForgetLastRun();
  // Hands `path` to the desktop; says so in the status bar when that fails.
  bool OpenPath(const std::filesystem::path& path);
  void ShowFolder(const std::filesystem::path& folder);
  std::filesystem::path AlbumPath() const;

  std::shared_ptr<ProgramState> state_;
  std::shared_ptr<QtWindowPort> port_;
  QLineEdit* addressBox_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* authorLabel_ = nullptr;
  QLabel* musicLabel_ = nullptr;
  QTreeWidget* pictureList_ = nullptr;
  StatusLine* status_ = nullptr;
  std::unique_ptr<PictureRows> rows_;
  QTimer* timer_ = nullptr;
  QTimer* progressTimer_ = nullptr;
  UrlOpener opener_;
  std::filesystem::path folder_;  // the article folder of the current or last run
  bool runEnded_ = false;         // RunFinished came: the album may exist
  QSize fittedFrame_{-1, -1};     // frame width and height the client size was last fitted to
};

}  // namespace yj

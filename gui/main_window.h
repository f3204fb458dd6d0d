// The main window: the address box, the Start button, the article labels, the
// picture list, the status bar and the queue's timer.
//
// Every control carries its name as its objectName (编辑框1, 按钮1, 超级列表框1,
// 状态条1, 标签1 to 标签6, 时钟1). Places are pixels in the client area; the outer
// size, frame included, is 380 x 290 with its top-left corner at 50, 50.
//
// Beyond its fixed controls the window shows its work: each picture row
// carries its state, a progress bar and an n/N count sit in the status bar
// while pictures arrive, reasons and notices appear beside the status text, saved
// pictures, their folder and the run's album open from the list, and an address
// dropped onto the window goes into the address box.
//
// While an article is being saved, further addresses (typed, pasted as several
// lines, dropped as several links) wait in a queue and are saved one after the
// other, each exactly as a single one; the status bar counts them and a small
// window beside this one lists them. When the last one ends while the user is in
// another window, the desktop is notified. The window opens at its fixed size
// and place; made larger, the address box and the picture list grow with it
// (see window_layout.h).
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "article/article_record.h"
#include "gui/window_article_queue.h"
#include "gui/window_notify.h"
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
class QueueListWindow;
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
// Asks whether to close although `waiting` articles are queued; true closes.
using CloseConfirmation = std::function<bool(int waiting)>;
// Shows a desktop notification (NotifyDesktop unless replaced).
using DesktopNotifier = std::function<void(const QString& title, const QString& body)>;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(std::shared_ptr<ProgramState> state);
  ~MainWindow() override;

  // The front end for the harvest and the download queue; callable from any thread.
  const std::shared_ptr<QtWindowPort>& Port() const { return port_; }
  // Replaces the desktop for opening pictures, folders and albums (an empty opener restores it).
  void SetUrlOpener(UrlOpener opener);
  // Replace the question before closing with articles waiting, and the desktop
  // notification (an empty function restores each).
  void SetCloseConfirmation(CloseConfirmation confirm);
  void SetDesktopNotifier(DesktopNotifier notifier);
  // Opens where and as large as the window was when last closed (QSettings), and
  // keeps that at close; without a remembered place it opens at its fixed one.
  void RememberGeometry();

  // A click on 按钮1: check the address and start the harvest.
  void OnStartClicked();
  // A key pressed in 编辑框1 (a Qt key code); Enter and Return act like 按钮1.
  // True when the key was taken.
  bool OnAddressKeyDown(int key);
  // The left mouse button pressed in 编辑框1: the box is emptied, every time.
  void OnAddressMouseDown();
  // A tick of 时钟1, or one asked for by a download that has ended.
  void OnTimerTick();

  // The articles at `addresses`, in order, join the queue; one without the site
  // domain gets the usual refusal box (once for all), one already waiting or
  // being saved is not queued again. When nothing is being saved the first starts.
  void QueueAddresses(const QStringList& addresses);
  const ArticleQueue& Queue() const { return queue_; }
  void ClearQueue();
  // The list of waiting articles, opened beside the window (a click on "排队：N篇").
  void ShowQueueList();
  QueueListWindow* QueueList() const { return queueList_; }
  // The address the harvest reads: the one given at the latest start, or the
  // address box's text before any.
  QString StartAddress() const;

  // What the queue and the harvest report beyond the controls (UI thread).
  void OnPictureStarted(int32_t number, int attempt);
  void OnPictureFinished(const PictureRecord& record);
  void OnRunFinished(const ArticleRecord& article);
  void OnPageFailed(const std::string& reason);
  void OnNotice(const std::string& text);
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
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Keeps the outer size at 380 x 290 once the frame around the client area is known.
  void FitOuterSize();
  // Places the growing controls for the window's current size.
  void LayOutControls();
  // Starts the harvest of `address` as a click on 按钮1 would with it in the box.
  void StartArticle(const QString& address);
  // Starts waiting articles until one is running or none waits.
  void StartNextQueued();
  // An article's run or harvest has ended: the next one starts, or the batch is over.
  void ArticleEnded();
  void QueueChanged();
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
  CloseConfirmation confirmClose_;
  DesktopNotifier notifier_;
  ArticleQueue queue_;
  QueueListWindow* queueList_ = nullptr;
  std::optional<QString> startAddress_;  // set at every start
  QString runningAddress_;               // the article being saved while `busy`
  BatchTally tally_;                     // the articles since the window was last idle
  bool batchOpen_ = false;
  bool rememberGeometry_ = false;
  bool restoredGeometry_ = false;
  QSize openingClient_{kWindowOuterWidth, kWindowOuterHeight};  // the client size it opens at
  std::filesystem::path folder_;  // the article folder of the current or last run
  bool runEnded_ = false;         // RunFinished came: the album may exist
  QSize fittedFrame_{-1, -1};     // frame width and height the client size was last fitted to
};

}  // namespace yj

/*
 * The main window of the picture saver takes article addresses that are typed, entered with Enter
 * or dropped from a browser. It starts one harvest at a time through RequestStart, with the shared
 * ProgramState and a QtWindowPort, and holds any other addresses in queue_. Reports of the run
 * arrive as OnPictureStarted, OnPictureFinished, OnRunFinished, OnPageFailed and OnNotice, and
 * they update the picture rows, the status line and a per-batch tally. Progress is polled rather
 * than pushed: progressTimer_ asks the port whether counters moved, then reads ActivePictures.
 * When an article ends, ArticleEnded starts the next queued address, or closes the batch and may
 * send a desktop notification.
 */
#include "gui/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <system_error>

#include "gui/qt_text.h"
#include "gui/qt_window_port.h"
#include "gui/window_drop.h"
#include "gui/window_layout.h"
#include "gui/window_queue_list.h"
#include "gui/window_rows.h"
#include "gui/window_status.h"
#include "harvest/harvest.h"
#include "queue/download_queue.h"
#include "text/text_operations.h"

namespace yj {
namespace {

namespace fs = std::filesystem;

// Shown once per QueueAddresses call with kMessageCaption and kMessageStop, however many of the
// given addresses lacked the site domain.
const char* const kRefusedAddress = "地址有误！";
const char* const kMessageCaption = "no";
const QString kProgramName = QStringLiteral("云景集图片获取");
// The notification's summary line; the service shows the program's name beside it.
const QString kBatchDone = QStringLiteral("所有文章都已处理完");
// Where the window's size and place are kept between starts.
const QString kSettingsOrganisation = QStringLiteral("yunjing");
const QString kSettingsFile = QStringLiteral("window");
// The saveGeometry blob is written by closeEvent and read by RememberGeometry, and only after
// RememberGeometry has been called.
const QString kGeometryKey = QStringLiteral("geometry");

// The label is owned by its Qt parent, so the returned pointer is never deleted here. Only the
// title label's place is later changed by LayOutControls.
QLabel* AddLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(place);
  return label;
}

// QString::fromStdString reads the bytes of path.string() as UTF-8.
QString PathText(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// The error_code overload makes a missing or unreadable path give false instead of throwing. An
// empty path is refused before the filesystem is asked.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<ProgramState> state) : state_(std::move(state)) {
  port_ = std::make_shared<QtWindowPort>(this);
  setWindowTitle(QStringLiteral("云景集图片获取 by omk"));
  BuildControls();

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));
  // The timer is only connected here. Each tick forwards to the free yj::OnTimerTick with the
  // shared state and the port.
  connect(timer_, &QTimer::timeout, this, [this] { OnTimerTick(); });

  // Downloads only note that their counters moved; the bar follows at this pace.
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(kProgressRefreshMs);
  connect(progressTimer_, &QTimer::timeout, this, [this] {
    // The bar is redrawn only on ticks where the port reports that counters have moved since it
    // was last asked.
    if (port_->TakeProgressNews()) RefreshProgress();
  });

  // A link dragged from a browser lands in the address box, whatever it is dropped on.
  setAcceptDrops(true);

  // Until the window is shown the frame is unknown and taken as none. It may be
  // made larger, never smaller than it opens.
  setMinimumSize(openingClient_);
  // The opening size is the client size for a frameless window. FitOuterSize corrects it once the
  // real frame is known.
  resize(openingClient_);
  move(kWindowLeft, kWindowTop);
}

void MainWindow::BuildControls() {
  // The controls sit at fixed places; the central widget starts at the client
  // area's top-left corner (there is no menu bar or tool bar).
  auto* client = new QWidget(this);
  setCentralWidget(client);

  // The prompt is real text, not a placeholder, so a left click clears it through
  // OnAddressMouseDown.
  addressBox_ = new QLineEdit(QStringLiteral("请输入地址..."), client);
  addressBox_->setObjectName(QStringLiteral("编辑框1"));
  addressBox_->setGeometry(8, 24, 304, 24);
  // Enter keys and left clicks in the box reach eventFilter before the line edit handles them.
  addressBox_->installEventFilter(this);
  // A drop replaces the address instead of being typed into the middle of it.
  addressBox_->setAcceptDrops(false);

  startButton_ = new QPushButton(QStringLiteral("开始"), client);
  startButton_->setObjectName(QStringLiteral("按钮1"));
  startButton_->setGeometry(320, 24, 40, 24);
  startButton_->setAutoDefault(false);
  connect(startButton_, &QPushButton::clicked, this, [this] { OnStartClicked(); });

  AddLabel(client, QStringLiteral("标签1"), QRect(16, 64, 32, 16), QStringLiteral("标题："));
  titleLabel_ = AddLabel(client, QStringLiteral("标签2"), QRect(56, 64, 296, 16), QString());
  AddLabel(client, QStringLiteral("标签5"), QRect(16, 96, 32, 16), QStringLiteral("音乐："));
  musicLabel_ = AddLabel(client, QStringLiteral("标签6"), QRect(56, 96, 192, 16), QString());
  AddLabel(client, QStringLiteral("标签4"), QRect(248, 88, 32, 32), QStringLiteral("作者："));
  authorLabel_ = AddLabel(client, QStringLiteral("标签3"), QRect(280, 96, 72, 16), QString());

  pictureList_ = new QTreeWidget(client);
  pictureList_->setObjectName(QStringLiteral("超级列表框1"));
  pictureList_->setGeometry(8, 128, 360, 120);
  pictureList_->setColumnCount(2);
  pictureList_->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("图片描述")});
  pictureList_->setRootIsDecorated(false);
  pictureList_->setIndentation(0);
  pictureList_->setUniformRowHeights(true);
  // The rows are read-only and selected one whole row at a time.
  pictureList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pictureList_->setSelectionMode(QAbstractItemView::SingleSelection);
  pictureList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  pictureList_->setIconSize(QSize(12, 12));
  pictureList_->header()->setStretchLastSection(false);
  pictureList_->header()->setSectionsMovable(false);
  pictureList_->setColumnWidth(0, 50);
  pictureList_->setColumnWidth(1, 300);
  pictureList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pictureList_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OnRowActivated(item); });
  connect(pictureList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
    // itemAt gives null over empty space. RowMenu still builds the menu, with the row's actions
    // disabled. The menu is destroyed when exec returns.
    const std::unique_ptr<QMenu> menu = RowMenu(pictureList_->itemAt(where));
    menu->exec(pictureList_->viewport()->mapToGlobal(where));
  });
  rows_ = std::make_unique<PictureRows>(pictureList_);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("状态条1"));
  bar->setSizeGripEnabled(false);
  // These filters give the status line its behaviour: a double click on Part opens the album, a
  // double click on Detail opens the folder, and a press on Queued opens the queue list.
  status_ = new StatusLine(bar);
  status_->Part()->installEventFilter(this);
  status_->Detail()->installEventFilter(this);
  status_->Queued()->installEventFilter(this);
}

MainWindow::~MainWindow() {
  // From here on, calls from worker threads return at once.
  port_->Detach();
}

void MainWindow::SetUrlOpener(UrlOpener opener) {
  opener_ = std::move(opener);
}

QLabel* MainWindow::StatusPart() const {
  return status_->Part();
}

QLabel* MainWindow::InfoLabelWidget(InfoLabel label) const {
  switch (label) {
    case InfoLabel::kTitle:
      return titleLabel_;
    case InfoLabel::kAuthor:
      return authorLabel_;
    case InfoLabel::kMusic:
      return musicLabel_;
  }
  // This is reached only for a value outside the three enumerators.
  return nullptr;
}

void MainWindow::SetCloseConfirmation(CloseConfirmation confirm) {
  confirmClose_ = std::move(confirm);
}

void MainWindow::SetDesktopNotifier(DesktopNotifier notifier) {
  notifier_ = std::move(notifier);
}

void MainWindow::OnStartClicked() {
  const QString text = addressBox_->text();
  const QStringList several = SeveralAddresses(text);
  // With nothing being saved and one address, a Start is just what it always was.
  if (several.isEmpty() && !state_->busy.load() && queue_.Empty()) {
    StartArticle(text);
    return;
  }
  QueueAddresses(several.isEmpty() ? QStringList{text} : several);
}

void MainWindow::StartArticle(const QString& address) {
  // The harvest reads the address later, on its own thread: by then the box may
  // already hold the next one the user is typing.
  startAddress_ = address;
  // When the start is refused, only startAddress_ has changed: the batch, the tally and the last
  // run's display stay as they were.
  if (RequestStart(state_, port_) != StartOutcome::kStarted) return;
  runningAddress_ = address;
  // The tally is reset only when a new batch opens. Queued articles started while the batch is
  // open add to the same tally.
  if (!batchOpen_) tally_ = BatchTally();
  batchOpen_ = true;
  ForgetLastRun();
}

QString MainWindow::StartAddress() const {
  // Before any start, this falls back to whatever the box holds.
  return startAddress_.value_or(addressBox_->text());
}

void MainWindow::QueueAddresses(const QStringList& addresses) {
  const bool busy = state_->busy.load();
  bool refused = false;
  int repeated = 0;
  for (const QString& given : addresses) {
    const QString address = given.trimmed();
    // This is a substring test anywhere in the trimmed address, and -1 means the domain is absent.
    // A refused address is skipped, and the others are still queued.
    if (FindText(ToText(address), state_->siteDomain) == -1) {
      refused = true;
      continue;
    }
    // The running address is passed only while busy, so re-adding the article being saved counts
    // as a repeat.
    if (!queue_.Add(address, busy ? runningAddress_ : QString())) ++repeated;
  }
  QueueChanged();
  if (refused) {
    port_->ShowMessage(kRefusedAddress, kMessageCaption, kMessageStop);
  }
  if (repeated > 0) {
    status_->SetDetail(QStringLiteral("已在排队或正在保存：%1篇未重复加入").arg(repeated));
  }
  // busy is read again because the state may have changed while the message was shown.
  if (!state_->busy.load()) StartNextQueued();
}

void MainWindow::StartNextQueued() {
  // A taken address whose start is refused is not put back. busy stays false, so the loop goes on
  // to the next one.
  while (!state_->busy.load() && !queue_.Empty()) {
    StartArticle(queue_.TakeNext());
    QueueChanged();
  }
}

void MainWindow::ClearQueue() {
  queue_.Clear();
  QueueChanged();
}

void MainWindow::QueueChanged() {
  status_->SetQueued(queue_.Size());
  // The list window exists only after the first ShowQueueList, and it is kept in step from then
  // on.
  if (queueList_ != nullptr) queueList_->ShowWaiting(queue_.Waiting());
}

void MainWindow::ShowQueueList() {
  if (queueList_ == nullptr) {
    // The window is made once and parented to this window, and later calls only show it again. Its
    // callbacks remove rows or clear the queue and then refresh the count.
    queueList_ = new QueueListWindow(
        this,
        [this](const QList<int>& rows) {
          for (int row : rows) queue_.RemoveAt(row);
          QueueChanged();
        },
        [this] { ClearQueue(); });
    queueList_->ShowWaiting(queue_.Waiting());
  }
  queueList_->ShowBeside(*this);
}

void MainWindow::ArticleEnded() {
  // A Start may have come in between (the harvest lets go before it reports).
  if (state_->busy.load()) return;
  if (!queue_.Empty()) {
    StartNextQueued();
    return;
  }
  // The batch flag is cleared even when the window is active, so each batch notifies at most once.
  if (!batchOpen_) return;
  batchOpen_ = false;
  // Someone looking at the window sees the end there.
  if (isActiveWindow()) return;
  const QString summary = BatchSummary(tally_);
  // When a notifier is set, it replaces NotifyDesktop.
  if (notifier_) {
    notifier_(kBatchDone, summary);
  } else {
    NotifyDesktop(kBatchDone, summary);
  }
}

bool MainWindow::OnAddressKeyDown(int key) {
  // Returning true consumes Enter so the line edit never sees it. Any other key goes on to the
  // box.
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  OnStartClicked();
  return true;
}

void MainWindow::OnAddressMouseDown() {
  // Every left press clears the box, including the second press of a double click.
  addressBox_->clear();
}

void MainWindow::OnTimerTick() {
  yj::OnTimerTick(state_, port_);
}

void MainWindow::ForgetLastRun() {
  progressTimer_->stop();
  status_->ClearProgress();
  status_->SetDetail(QString());
  folder_.clear();
  runEnded_ = false;
}

void MainWindow::OnPictureStarted(int32_t number, int /*attempt*/) {
  // folder_ is empty only between ForgetLastRun and the first picture, so this branch runs once
  // per run.
  if (folder_.empty()) {
    // The first picture of a run: the picture list is complete and stays as it
    // is until the run ends, so it may be read here, on the UI thread.
    folder_ = state_->article.folder;
    // When the article names no folder, the first picture's parent directory stands in for it.
    if (folder_.empty() && !state_->picturePaths.empty()) {
      folder_ = state_->picturePaths.front().parent_path();
    }
    ShowFolder(folder_);
  }
  rows_->MarkStarted(number);
  // Keep the picture now arriving in view.
  if (QTreeWidgetItem* row = rows_->RowOf(number)) pictureList_->scrollToItem(row);
  // Numbers are 1-based and bounds-checked, so picture 3 reads pictureUrls[2] and an out-of-range
  // number leaves the address unset.
  if (number >= 1 && static_cast<size_t>(number) <= state_->pictureUrls.size()) {
    rows_->SetAddress(number, ToQString(state_->pictureUrls[number - 1]));
  }
  // Received and total are 0 until the next RefreshProgress fills them in.
  status_->ShowProgress(number, pictureList_->topLevelItemCount(), 0, 0);
  if (!progressTimer_->isActive()) progressTimer_->start();
}

void MainWindow::RefreshProgress() {
  // The timer is stopped by run end, page failure and ForgetLastRun, so a tick queued after those
  // changes nothing.
  if (!progressTimer_->isActive()) return;  // nothing is arriving
  const std::vector<PictureProgress> active = ActivePictures(*state_);
  if (active.empty()) return;
  // Only the first active picture is shown, even when several are downloading.
  const PictureProgress& first = active.front();
  status_->ShowProgress(first.number, pictureList_->topLevelItemCount(), first.received,
                        first.total);
}

void MainWindow::OnPictureFinished(const PictureRecord& record) {
  rows_->MarkFinished(record);
}

void MainWindow::OnRunFinished(const ArticleRecord& article) {
  progressTimer_->stop();
  status_->ClearProgress();
  // The rows get their final states here; rows still waiting or downloading keep their current
  // marks.
  for (const PictureRecord& picture : article.pictures) {
    if (picture.state != PictureState::kWaiting && picture.state != PictureState::kDownloading) {
      rows_->MarkFinished(picture);
    }
  }
  if (!article.folder.empty()) folder_ = article.folder;
  runEnded_ = true;
  if (!article.unwrittenFiles.empty())
    status_->SetDetail(ToQString(article.unwrittenFiles.front()));
  // Any detail set during the run, such as a notice or the first unwritten file, stays. The folder
  // replaces it only when the detail is empty.
  if (status_->DetailText().isEmpty()) ShowFolder(folder_);

  ++tally_.articles;
  for (const PictureRecord& picture : article.pictures) {
    // Saved and kept both count as pictures, and every other state counts as failed. With 3 saved,
    // 1 kept and 1 failed, pictures grows by 4 and failedPictures by 1.
    if (picture.state == PictureState::kSaved || picture.state == PictureState::kKept) {
      ++tally_.pictures;
    } else {
      ++tally_.failedPictures;
    }
  }
  ArticleEnded();
}

void MainWindow::OnPageFailed(const std::string& reason) {
  progressTimer_->stop();
  status_->ClearProgress();
  status_->SetDetail(ToQString(reason));
  // A page failure adds to failedArticles, not to articles.
  ++tally_.failedArticles;
  ArticleEnded();
}

void MainWindow::OnNotice(const std::string& text) {
  status_->SetDetail(ToQString(text));
}

void MainWindow::ShowFolder(const fs::path& folder) {
  if (!folder.empty()) status_->SetDetail(PathText(folder));
}

fs::path MainWindow::AlbumPath() const {
  // The album exists only after the run has ended and a folder is known. Otherwise the empty path
  // makes IsFile false.
  return runEnded_ && !folder_.empty() ? folder_ / "index.html" : fs::path();
}

bool MainWindow::OpenPath(const fs::path& path) {
  const QUrl url = QUrl::fromLocalFile(PathText(path));
  // When an opener is set, it replaces QDesktopServices. Failure is reported in the status line.
  const bool opened = opener_ ? opener_(url) : QDesktopServices::openUrl(url);
  if (!opened) status_->SetDetail(QStringLiteral("无法打开：") + PathText(path));
  return opened;
}

bool MainWindow::OpenAlbum() {
  const fs::path album = AlbumPath();
  // The file is checked first, so a missing album leaves the status line untouched.
  return IsFile(album) && OpenPath(album);
}

void MainWindow::OnRowActivated(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  const RowFacts facts = PictureRows::Facts(*item);
  if (IsFile(facts.file)) OpenPath(facts.file);
}

std::unique_ptr<QMenu> MainWindow::RowMenu(QTreeWidgetItem* item) {
  auto menu = std::make_unique<QMenu>(this);
  const RowFacts facts = item != nullptr ? PictureRows::Facts(*item) : RowFacts();
  // The folder is the row's file folder when the row has a file, and otherwise the run's folder.
  const fs::path folder = !facts.file.empty() ? facts.file.parent_path() : folder_;

  QAction* picture = menu->addAction(QStringLiteral("打开图片"));
  picture->setEnabled(IsFile(facts.file));
  // The lambdas capture copies of the path, so they stay valid if the row changes before the
  // action fires.
  connect(picture, &QAction::triggered, this, [this, file = facts.file] { OpenPath(file); });

  QAction* openFolder = menu->addAction(QStringLiteral("打开文件夹"));
  std::error_code error;
  openFolder->setEnabled(!folder.empty() && fs::is_directory(folder, error));
  connect(openFolder, &QAction::triggered, this, [this, folder] { OpenPath(folder); });

  QAction* copy = menu->addAction(QStringLiteral("复制图片地址"));
  copy->setEnabled(!facts.address.isEmpty());
  connect(copy, &QAction::triggered, this,
          [address = facts.address] { QGuiApplication::clipboard()->setText(address); });

  QAction* album = menu->addAction(QStringLiteral("打开相册"));
  album->setEnabled(IsFile(AlbumPath()));
  connect(album, &QAction::triggered, this, [this] { OpenAlbum(); });
  return menu;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is accepted only when it carries an address, so other drops are refused at the cursor.
  if (!AddressFromDrop(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!AddressFromDrop(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  // Several links at once: each is an article to save, in their order.
  const QStringList several = AddressesFromDrop(*event->mimeData());
  // Links dropped together go straight to the queue, and the address box keeps its text.
  if (!several.isEmpty()) {
    event->acceptProposedAction();
    QueueAddresses(several);
    return;
  }
  const QString address = AddressFromDrop(*event->mimeData());
  if (address.isEmpty()) return;
  // A single address only replaces the box's text. Starting it is left to Enter or the button.
  addressBox_->setText(address);
  addressBox_->setFocus();
  event->acceptProposedAction();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == addressBox_) {
    switch (event->type()) {
      case QEvent::KeyPress:
        return OnAddressKeyDown(static_cast<QKeyEvent*>(event)->key());
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:  // the second press of a double click
        // Only the left button clears the box. Mouse events still reach the line edit through the
        // base filter below.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnAddressMouseDown();
        break;
      default:
        break;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // The completion text opens the run's album; the folder path opens the folder.
    if (watched == status_->Part()) {
      OpenAlbum();
    } else if (watched == status_->Detail() && !folder_.empty()) {
      OpenPath(folder_);
    }
  } else if (watched == status_->Queued() && event->type() == QEvent::MouseButtonPress) {
    ShowQueueList();
  }
  // Only a key press on the address box can stop an event here. Everything else continues to the
  // watched widget.
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
  // The base class runs first, so size and frame are already current when the window is refitted.
  const bool handled = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      FitOuterSize();
      LayOutControls();
      break;
    default:
      break;
  }
  return handled;
}

void MainWindow::FitOuterSize() {
  if (!isVisible()) return;
  // The frame is known once the window is on screen (a window manager may add it
  // a little later, which shows up as a move); refit only when it has changed,
  // and only while the window still has its opening size: one the user made
  // larger, maximised or brought back from the last session keeps its own.
  const QSize frame = frameGeometry().size() - size();
  // Without this check, every move would refit the window. Comparing against fittedFrame_ limits
  // refitting to real frame changes.
  if (frame == fittedFrame_) return;
  const bool atOpening =
      !restoredGeometry_ && windowState() == Qt::WindowNoState && size() == openingClient_;
  fittedFrame_ = frame;
  // For example, a frame 2 wide and 30 high makes the client kWindowOuterWidth−2 by
  // kWindowOuterHeight−30, which keeps the outer size fixed.
  openingClient_ = QSize(kWindowOuterWidth - frame.width(), kWindowOuterHeight - frame.height());
  setMinimumSize(openingClient_);
  if (atOpening) {
    resize(openingClient_);
    move(kWindowLeft, kWindowTop);
  }
  LayOutControls();
}

void MainWindow::LayOutControls() {
  // The growth over the opening size is zero at the opening size, so every control sits at its
  // starting place.
  const ControlPlaces places = PlacesFor(size() - openingClient_);
  addressBox_->setGeometry(places.addressBox);
  startButton_->setGeometry(places.startButton);
  titleLabel_->setGeometry(places.titleLabel);
  pictureList_->setGeometry(places.pictureList);
  pictureList_->setColumnWidth(1, places.captionColumnWidth);
}

void MainWindow::RememberGeometry() {
  rememberGeometry_ = true;
  const QSettings settings(kSettingsOrganisation, kSettingsFile);
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  // This stays false when nothing was saved or restoring fails, and FitOuterSize may then resize
  // the window to the opening size.
  restoredGeometry_ = !geometry.isEmpty() && restoreGeometry(geometry);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Confirmation is asked only when articles are waiting in the queue. An injected callback
  // replaces the message box.
  if (!queue_.Empty()) {
    const int waiting = queue_.Size();
    const bool close =
        confirmClose_ ? confirmClose_(waiting)
                      : QMessageBox::question(
                            this, kProgramName,
                            QStringLiteral("还有%1篇文章在排队，关闭后不会再保存它们。确定关闭吗？")
                                .arg(waiting)) == QMessageBox::Yes;
    if (!close) {
      event->ignore();
      return;
    }
  }
  // Geometry is saved only if RememberGeometry was called during this session.
  if (rememberGeometry_) {
    QSettings settings(kSettingsOrganisation, kSettingsFile);
    settings.setValue(kGeometryKey, saveGeometry());
  }
  if (queueList_ != nullptr) queueList_->close();
  QMainWindow::closeEvent(event);
}

}  // namespace yj

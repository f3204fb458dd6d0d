#include "app/main_window.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/qt_window_port.h"
#include "harvest/harvest.h"
#include "queue/download_queue.h"

namespace yj {
namespace {

QLabel* AddLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(place);
  return label;
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<ProgramState> state) : state_(std::move(state)) {
  port_ = std::make_shared<QtWindowPort>(this);
  setWindowTitle(QStringLiteral("云景集图片获取 by omk"));

  // The controls sit at fixed places; the central widget starts at the client
  // area's top-left corner (there is no menu bar or tool bar).
  auto* client = new QWidget(this);
  setCentralWidget(client);

  addressBox_ = new QLineEdit(QStringLiteral("请输入地址..."), client);
  addressBox_->setObjectName(QStringLiteral("编辑框1"));
  addressBox_->setGeometry(8, 24, 304, 24);
  addressBox_->installEventFilter(this);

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
  pictureList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pictureList_->setSelectionMode(QAbstractItemView::SingleSelection);
  pictureList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  pictureList_->header()->setStretchLastSection(false);
  pictureList_->header()->setSectionsMovable(false);
  pictureList_->setColumnWidth(0, 50);
  pictureList_->setColumnWidth(1, 300);

  // One part, 480 pixels wide: wider than the window, so the bar shows what fits.
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("状态条1"));
  bar->setSizeGripEnabled(false);
  statusPart_ = new QLabel(QStringLiteral("就绪！"));
  statusPart_->setObjectName(QStringLiteral("状态条1.0"));
  statusPart_->setMinimumWidth(kStatusPartWidth);
  bar->addWidget(statusPart_);

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));
  connect(timer_, &QTimer::timeout, this, [this] { OnTimerTick(); });

  // Until the window is shown the frame is unknown and taken as none.
  setFixedSize(kWindowOuterWidth, kWindowOuterHeight);
  move(kWindowLeft, kWindowTop);
}

MainWindow::~MainWindow() {
  // From here on, calls from worker threads return at once.
  port_->Detach();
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
  return nullptr;
}

void MainWindow::OnStartClicked() {
  RequestStart(state_, port_);
}

bool MainWindow::OnAddressKeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  OnStartClicked();
  return true;
}

void MainWindow::OnAddressMouseDown() {
  addressBox_->clear();
}

void MainWindow::OnTimerTick() {
  yj::OnTimerTick(state_, port_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == addressBox_) {
    switch (event->type()) {
      case QEvent::KeyPress:
        return OnAddressKeyDown(static_cast<QKeyEvent*>(event)->key());
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:  // the second press of a double click
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) OnAddressMouseDown();
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      FitOuterSize();
      break;
    default:
      break;
  }
  return handled;
}

void MainWindow::FitOuterSize() {
  if (!isVisible()) return;
  // The frame is known once the window is on screen (a window manager may add it
  // a little later, which shows up as a move); refit only when it has changed.
  const QSize frame = frameGeometry().size() - size();
  if (frame == fittedFrame_) return;
  fittedFrame_ = frame;
  setFixedSize(kWindowOuterWidth - frame.width(), kWindowOuterHeight - frame.height());
  move(kWindowLeft, kWindowTop);
}

}  // namespace yj

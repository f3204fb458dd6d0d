// The window during and after a download run: the progress in the status bar,
// each row's state, a failed row's reason, and what the rows and the status bar
// open through the desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "gui/qt_window_port.h"
#include "gui/window_rows.h"
#include "gui/window_status.h"
#include "tests/gui/qt_application.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scratch_directory.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kWaitMs = 20000;  // only a guard against a hang
constexpr size_t kSlowSize = 60000;

// An article of three pictures: 1 arrives in two halves with a pause between
// them (when slow), 2 is missing (404), 3 comes at once.
class ArticleServer {
 public:
  explicit ArticleServer(milliseconds pause)
      : pause_(pause), server_([this](const test::RecordedRequest& r) { return Answer(r); }) {
    pictures_["/p/1.jpg"] = test::JpegBytes(kSlowSize, 1);
    pictures_["/p/3.jpg"] = test::JpegBytes(9000, 3);
  }
  std::string PageUrl() const { return server_.Url("/yunjingji.com/a.html"); }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  const std::string& Picture(const std::string& path) { return pictures_.at(path); }

 private:
  test::Reply Answer(const test::RecordedRequest& request) {
    if (request.target == "/yunjingji.com/a.html") {
      return test::Reply::Http(200,
                               test::ArticlePageUtf8("山水", "摄影者", "",
                                                     {{Url("/p/1.jpg"), "第一张"},
                                                      {Url("/p/2.jpg"), "第二张"},
                                                      {Url("/p/3.jpg"), "第三张"}}),
                               {"Content-Type: text/html; charset=utf-8"});
    }
    const auto found = pictures_.find(request.target);
    if (found == pictures_.end()) return test::Reply::Http(404, "not found");
    test::Reply reply = test::Reply::Http(200, found->second, {"Content-Type: image/jpeg"});
    if (request.target == "/p/1.jpg" && pause_.count() > 0) {
      // Half the body, a pause, the rest.
      std::string& whole = reply.pieces.at(0).bytes;
      const size_t cut = whole.size() - found->second.size() / 2;
      std::string rest = whole.substr(cut);
      whole.resize(cut);
      reply.pieces.push_back({std::move(rest), pause_});
    }
    return reply;
  }

  milliseconds pause_;
  std::map<std::string, std::string> pictures_;
  test::LoopbackServer server_;  // last: it stops before what it serves goes
};

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = test::ScratchDirectory("yunjing-window-run-");
    state_ = std::make_shared<ProgramState>();
    state_->baseDirectory = directory_;
    state_->receiveTimeoutSeconds = 5;
    window_ = std::make_unique<MainWindow>(state_);
    window_->Port()->SetMessageBoxHandler(
        [this](const QString& text, const QString&, int) { messages_.push_back(text); });
    window_->SetUrlOpener([this](const QUrl& url) {
      opened_.push_back(url);
      return openerWorks_;
    });
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return state_.use_count() == 1; }, kWaitMs));
    fs::remove_all(directory_);
  }

  void Start(const ArticleServer& server) {
    window_->AddressBox()->setText(QString::fromStdString(server.PageUrl()));
    QTest::keyClick(window_->AddressBox(), Qt::Key_Return);
  }
  bool WaitForRunEnd() {
    return QTest::qWaitFor([this] { return !state_->busy.load(); }, kWaitMs);
  }
  QTreeWidgetItem* Row(int number) { return window_->PictureList()->topLevelItem(number - 1); }
  RowFacts Facts(int number) { return PictureRows::Facts(*Row(number)); }
  fs::path Folder() const { return directory_ / "山水"; }
  static QUrl FileUrl(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
  }

  fs::path directory_;
  std::shared_ptr<ProgramState> state_;
  std::unique_ptr<MainWindow> window_;
  std::vector<QString> messages_;
  std::vector<QUrl> opened_;
  bool openerWorks_ = true;
};

TEST_F(WindowRunTest, TheStatusBarShowsTheArrivingPictureAndTheRowsTheirStates) {
  ArticleServer server(milliseconds(1500));
  Start(server);
  StatusLine& status = window_->Status();

  // Half of picture 1 is there and the rest is held back: the bar shows it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const int value = status.Progress()->value();
        return !status.Progress()->isHidden() && status.Progress()->maximum() > 0 && value > 0 &&
               value < status.Progress()->maximum();
      },
      kWaitMs));
  EXPECT_NEAR(status.Progress()->value(), status.Progress()->maximum() / 2,
              status.Progress()->maximum() / 10);
  EXPECT_EQ(status.Count()->text(), QStringLiteral("1/3"));
  EXPECT_FALSE(status.Count()->isHidden());
  EXPECT_EQ(Facts(1).state, PictureState::kDownloading);
  EXPECT_EQ(Facts(2).state, PictureState::kWaiting);
  EXPECT_EQ(Facts(3).state, PictureState::kWaiting);
  // The fixed text stays in its part; the folder is shown beside it.
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("获取完成，共3个图片"));
  EXPECT_EQ(status.DetailText(), QString::fromStdString(Folder().string()));
  // Everything added lies inside the bar's visible width, right of the text.
  const QRect bar = window_->statusBar()->rect();
  for (QWidget* added :
       {static_cast<QWidget*>(status.Progress()), static_cast<QWidget*>(status.Count())}) {
    EXPECT_TRUE(bar.contains(added->geometry())) << added->objectName().toStdString();
  }

  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("下载完成，共3个图片，失败1个"));
  EXPECT_TRUE(status.Progress()->isHidden());
  EXPECT_TRUE(status.Count()->isHidden());
  EXPECT_FALSE(window_->ProgressTimer()->isActive());

  struct Expected {
    int number;
    PictureState state;
  };
  for (const Expected& row : {Expected{1, PictureState::kSaved}, Expected{2, PictureState::kFailed},
                              Expected{3, PictureState::kSaved}}) {
    SCOPED_TRACE(row.number);
    const RowFacts facts = Facts(row.number);
    EXPECT_EQ(facts.state, row.state);
    EXPECT_FALSE(Row(row.number)->icon(0).isNull());
    EXPECT_EQ(Row(row.number)->text(0), QString::number(row.number));  // the number stays
    if (row.state == PictureState::kSaved) {
      const fs::path file = Folder() / (std::to_string(row.number) + ".jpg");
      EXPECT_EQ(facts.file, file);
      EXPECT_EQ(Row(row.number)->toolTip(1), QString::fromStdString(file.string()));
    }
  }
  // The failed row says why, on every cell; the marks of different states differ.
  const QString reason = Row(2)->toolTip(0);
  EXPECT_TRUE(reason.contains(QStringLiteral("404"))) << reason.toStdString();
  EXPECT_EQ(Row(2)->toolTip(1), reason);
  EXPECT_EQ(Facts(2).reason, reason);
  EXPECT_TRUE(Facts(2).file.empty());
  EXPECT_NE(Row(1)->icon(0).pixmap(16).toImage(), Row(2)->icon(0).pixmap(16).toImage());
  EXPECT_EQ(test::ReadFile(Folder() / "1.jpg"), server.Picture("/p/1.jpg"));
}

TEST_F(WindowRunTest, RowsAndTheCompletionTextOpenPicturesFolderAndAlbum) {
  ArticleServer server(milliseconds(0));
  Start(server);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(fs::exists(Folder() / "index.html")) << "the window always asks for the album";

  // A double-click opens a saved picture and does nothing on a failed one.
  window_->OnRowActivated(Row(2));
  EXPECT_TRUE(opened_.empty());
  // The view takes a double click only after the press that selected the row.
  QWidget* rows = window_->PictureList()->viewport();
  const QPoint onRow1 = window_->PictureList()->visualItemRect(Row(1)).center();
  QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, onRow1);
  QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, onRow1);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], FileUrl(Folder() / "1.jpg"));

  // The context menu of a saved row: every action, in this order.
  opened_.clear();
  std::unique_ptr<QMenu> menu = window_->RowMenu(Row(3));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  const QStringList texts = {QStringLiteral("打开图片"), QStringLiteral("打开文件夹"),
                             QStringLiteral("复制图片地址"), QStringLiteral("打开相册")};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actions[i]->text(), texts[i]);
    EXPECT_TRUE(actions[i]->isEnabled()) << texts[i].toStdString();
    actions[i]->trigger();
  }
  EXPECT_EQ(opened_, (std::vector<QUrl>{FileUrl(Folder() / "3.jpg"), FileUrl(Folder()),
                                        FileUrl(Folder() / "index.html")}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(server.Url("/p/3.jpg")));

  // A failed row has no picture to open, but its address can be copied.
  menu = window_->RowMenu(Row(2));
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_TRUE(menu->actions()[2]->isEnabled());
  menu->actions()[2]->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(server.Url("/p/2.jpg")));

  // A double-click on the completion text opens the album.
  opened_.clear();
  QTest::mouseDClick(window_->StatusPart(), Qt::LeftButton);
  EXPECT_EQ(opened_, std::vector<QUrl>{FileUrl(Folder() / "index.html")});

  // When the desktop cannot open it, the status bar says so; the fixed text stays.
  openerWorks_ = false;
  window_->OnRowActivated(Row(1));
  EXPECT_TRUE(window_->Status().DetailText().startsWith(QStringLiteral("无法打开：")));
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("下载完成，共3个图片，失败1个"));

  // A new Start forgets the last run: no album to open until this one ends.
  fs::remove_all(Folder());
  opened_.clear();
  Start(server);
  EXPECT_FALSE(window_->OpenAlbum());
  EXPECT_TRUE(opened_.empty());
  ASSERT_TRUE(WaitForRunEnd());
}

}  // namespace
}  // namespace yj

// The window's queue of articles, driven as a user would: addresses typed,
// pasted and dropped while an article is being saved, the list of waiting
// articles, closing with some waiting, and the desktop told at the end of a
// batch only when the user is in another window.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "gui/main_window.h"
#include "gui/qt_window_port.h"
#include "gui/window_queue_list.h"
#include "gui/window_status.h"
#include "tests/gui/qt_application.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ShownMessage;

constexpr int kWaitMs = test::kWindowWaitMs;

QString Article(int number) {
  return QStringLiteral("http://www.yunjingji.com/article/%1.html").arg(number);
}

struct Notification {
  QString title;
  QString body;
};

class WindowQueueTest : public test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    window_->SetDesktopNotifier([this](const QString& title, const QString& body) {
      notifications_.push_back({title, body});
    });
    window_->SetCloseConfirmation([this](int waiting) {
      asked_.push_back(waiting);
      return closeAnswer_;
    });
    ShowWindow();
  }
  void TearDown() override {
    window_->ClearQueue();
    window_.reset();
    WaitForWorkersToLetGo();
  }

  // What the window does while a harvest or a download run is active, without one.
  void PretendAnArticleIsBeingSaved() { state_->busy.store(true); }

  void Confirm(const QString& text) {
    window_->AddressBox()->setText(text);
    QTest::keyClick(window_->AddressBox(), Qt::Key_Return);
  }

  QStringList Waiting() const { return window_->Queue().Waiting(); }
  QLabel* QueuedLabel() const { return window_->Status().Queued(); }

  void Drop(const QMimeData& data) {
    const QPoint where = window_->PictureList()->geometry().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
  }

  std::vector<Notification> notifications_;
  std::vector<int> asked_;
  bool closeAnswer_ = false;
};

TEST_F(WindowQueueTest, AddressesConfirmedDuringARunWaitInOrderAndOnlyOnce) {
  PretendAnArticleIsBeingSaved();
  EXPECT_TRUE(QueuedLabel()->isHidden());
  Confirm(Article(1));
  window_->AddressBox()->setText(Article(2));
  QTest::mouseClick(window_->StartButton(), Qt::LeftButton);
  Confirm(Article(1));                                               // waiting already
  Confirm(QStringLiteral("  ") + Article(2) + QStringLiteral(" "));  // the same, with spaces
  EXPECT_EQ(Waiting(), (QStringList{Article(1), Article(2)}));
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(QueuedLabel()->isHidden());
  EXPECT_EQ(QueuedLabel()->text(), QStringLiteral("排队：2篇"));
  // Beside part 0, inside the bar.
  EXPECT_TRUE(window_->statusBar()->rect().contains(QueuedLabel()->geometry()));
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("就绪！"));

  // Refused at once, with the usual box, and the address stays in the box.
  const QString foreign = QStringLiteral("http://example.com/article/3.html");
  Confirm(foreign);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("地址有误！"));
  EXPECT_EQ(messages_[0].caption, QStringLiteral("no"));
  EXPECT_EQ(messages_[0].flags, kMessageStop);
  EXPECT_EQ(window_->AddressBox()->text(), foreign);
  EXPECT_EQ(Waiting().size(), 2);

  // Several lines pasted into the box: each one, in order; the foreign one refused.
  messages_.clear();
  Confirm(Article(3) + QStringLiteral("\n") + foreign + QStringLiteral("\r\n") + Article(4) +
          QStringLiteral("\n") + Article(1) + QStringLiteral("\n"));
  EXPECT_EQ(Waiting(), (QStringList{Article(1), Article(2), Article(3), Article(4)}));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(QueuedLabel()->text(), QStringLiteral("排队：4篇"));
}

TEST_F(WindowQueueTest, SeveralDroppedLinksAreQueuedInTheirOrder) {
  PretendAnArticleIsBeingSaved();
  QMimeData links;
  links.setUrls({QUrl(Article(7)), QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")),
                 QUrl(QStringLiteral("https://example.com/x")), QUrl(Article(5)),
                 QUrl(Article(7))});
  Drop(links);
  EXPECT_EQ(Waiting(), (QStringList{Article(7), Article(5)}));
  ASSERT_EQ(messages_.size(), 1u);  // the foreign link, told once
  EXPECT_EQ(messages_[0].text, QStringLiteral("地址有误！"));

  QMimeData text;
  text.setText(Article(8) + QStringLiteral("\n") + Article(9));
  Drop(text);
  EXPECT_EQ(Waiting(), (QStringList{Article(7), Article(5), Article(8), Article(9)}));
  // One link still only fills the address box.
  QMimeData one;
  one.setUrls({QUrl(Article(10))});
  Drop(one);
  EXPECT_EQ(window_->AddressBox()->text(), Article(10));
  EXPECT_EQ(Waiting().size(), 4);
}

TEST_F(WindowQueueTest, TheWaitingListBesideTheWindowRemovesOneOrAll) {
  PretendAnArticleIsBeingSaved();
  for (int number : {1, 2, 3}) Confirm(Article(number));
  QTest::mouseClick(QueuedLabel(), Qt::LeftButton);
  QueueListWindow* list = window_->QueueList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  EXPECT_FALSE(list->frameGeometry().intersects(window_->frameGeometry()));
  ASSERT_EQ(list->List()->count(), 3);
  EXPECT_EQ(list->List()->item(1)->toolTip(), Article(2));

  list->List()->setCurrentRow(1);
  QTest::mouseClick(list->RemoveButton(), Qt::LeftButton);
  EXPECT_EQ(Waiting(), (QStringList{Article(1), Article(3)}));
  EXPECT_EQ(list->List()->count(), 2);
  EXPECT_EQ(QueuedLabel()->text(), QStringLiteral("排队：2篇"));

  list->List()->setCurrentRow(0);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(Waiting(), QStringList{Article(3)});

  Confirm(Article(4));  // the open list follows the queue
  EXPECT_EQ(list->List()->count(), 2);

  // Maximised, there is no room beside: it stays clear of the controls' corner.
  window_->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->isMaximized(); }, kWaitMs));
  QTest::mouseClick(QueuedLabel(), Qt::LeftButton);
  const QRect corner(window_->mapToGlobal(QPoint(0, 0)), QSize(380, 290));
  EXPECT_FALSE(list->frameGeometry().intersects(corner)) << list->frameGeometry().x();
  QTest::mouseClick(list->ClearButton(), Qt::LeftButton);
  EXPECT_TRUE(Waiting().isEmpty());
  EXPECT_EQ(list->List()->count(), 0);
  EXPECT_TRUE(QueuedLabel()->isHidden());
  EXPECT_FALSE(list->ClearButton()->isEnabled());
}

TEST_F(WindowQueueTest, ClosingWithArticlesWaitingAsksFirst) {
  PretendAnArticleIsBeingSaved();
  Confirm(Article(1));
  Confirm(Article(2));
  closeAnswer_ = false;
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(asked_, std::vector<int>{2});
  closeAnswer_ = true;
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(asked_, (std::vector<int>{2, 2}));

  // Nothing waiting: closed without a question.
  window_->ClearQueue();
  window_->show();
  asked_.clear();
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(asked_.empty());
}

// Real articles from a loopback site: the first starts at once, the others wait
// and follow in order, each saved as a single one would be.
class WindowQueueRunTest : public WindowQueueTest {
 protected:
  void SetUp() override {
    WindowQueueTest::SetUp();
    directory_ = fs::temp_directory_path() / ("yunjing-queue-" + std::to_string(::getpid()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    state_->baseDirectory = directory_;
    state_->receiveTimeoutSeconds = 5;
    site_.Serve("/p/a1.jpg", test::JpegBytes(3000, 1));
    site_.Serve("/p/a2.jpg", test::JpegBytes(4000, 2));
    site_.Serve("/p/c1.jpg", test::JpegBytes(5000, 3));
    site_.Serve(
        "/yunjingji.com/a.html",
        test::ArticlePageUtf8("甲篇", "作者甲", "",
                              {{site_.Url("/p/a1.jpg"), "一"}, {site_.Url("/p/a2.jpg"), "二"}}),
        "text/html; charset=utf-8");
    site_.Serve("/yunjingji.com/c.html",
                test::ArticlePageUtf8("丙篇", "作者丙", "", {{site_.Url("/p/c1.jpg"), "三"}}),
                "text/html; charset=utf-8");
    // b.html is not served: its page fails.
  }
  void TearDown() override {
    WindowQueueTest::TearDown();
    fs::remove_all(directory_);
  }

  QString Page(const char* name) const {
    return QString::fromStdString(site_.Url(std::string("/yunjingji.com/") + name));
  }

  // Every article given is done and nothing waits.
  void WaitUntilAllAreDone() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state_->busy.load() && window_->Queue().Empty(); },
                                kWaitMs));
  }

  // Another window of the desktop has the focus.
  void LookElsewhere(QWidget& other) {
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window_->isActiveWindow());
  }

  fs::path directory_;
  test::ArticleSite site_;
};

TEST_F(WindowQueueRunTest, QueuedArticlesFollowInOrderAndTheDesktopIsToldAtTheEnd) {
  QWidget other;
  LookElsewhere(other);
  Confirm(Page("a.html"));
  EXPECT_TRUE(state_->busy.load());
  Confirm(Page("b.html"));
  Confirm(Page("c.html"));
  Confirm(Page("a.html"));  // being saved: not queued again
  EXPECT_EQ(Waiting(), (QStringList{Page("b.html"), Page("c.html")}));
  EXPECT_EQ(QueuedLabel()->text(), QStringLiteral("排队：2篇"));
  WaitUntilAllAreDone();

  std::vector<std::string> pages;
  for (const std::string& target : site_.RequestedTargets()) {
    if (target.find(".html") != std::string::npos) pages.push_back(target);
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"/yunjingji.com/a.html", "/yunjingji.com/b.html",
                                             "/yunjingji.com/c.html"}));
  // The failed page had the usual box; the last article is in the window.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("地址无效！"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kTitle)->text(), QStringLiteral("丙篇"));
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("下载完成，共1个图片"));
  EXPECT_TRUE(QueuedLabel()->isHidden());
  EXPECT_TRUE(fs::exists(directory_ / "甲篇" / "2.jpg"));
  EXPECT_TRUE(fs::exists(directory_ / "丙篇" / "1.jpg"));

  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(notifications_[0].title, QStringLiteral("所有文章都已处理完"));
  EXPECT_EQ(notifications_[0].body, QStringLiteral("保存了2篇文章，共3个图片；1篇文章未能获取"));
}

TEST_F(WindowQueueRunTest, NothingIsNotifiedWhileTheWindowHasTheFocus) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Confirm(Page("c.html"));
  WaitUntilAllAreDone();
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("下载完成，共1个图片"));
  EXPECT_TRUE(notifications_.empty());

  // The next batch, finished while the user is elsewhere, is told: one article.
  QWidget other;
  LookElsewhere(other);
  Confirm(Page("c.html"));
  WaitUntilAllAreDone();
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(notifications_[0].body, QStringLiteral("保存了1篇文章，共1个图片"));
}

}  // namespace
}  // namespace yj

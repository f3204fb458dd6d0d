// The main window: its controls as laid out at start-up and the three handlers.
#include "gui/main_window.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gui/qt_window_port.h"
#include "gui/window_status.h"
#include "tests/gui/qt_application.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using test::ShownMessage;

// Every wait in these tests uses the shared window wait limit.
constexpr int kWaitMs = test::kWindowWaitMs;

class MainWindowTest : public test::WindowFixture {
 protected:
  void TearDown() override {
    // The window is destroyed before WaitForWorkersToLetGo is called, the same order the harvest
    // test uses at its end.
    window_.reset();
    WaitForWorkersToLetGo();
  }

  QLineEdit* AddressBox() { return window_->AddressBox(); }
};

// Returns the text of a label, line edit or push button, and "<no text>" for any other widget,
// such as the list.
QString TextOf(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  return QStringLiteral("<no text>");
}

TEST_F(MainWindowTest, ControlsStartAtTheirPlacesWithTheirTexts) {
  ShowWindow();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("云景集图片获取 by omk"));
  // The outer size includes whatever frame the platform puts around the client area.
  EXPECT_EQ(window_->frameGeometry(), QRect(50, 50, 380, 290));

  struct Control {
    const char16_t* name;
    QRect place;  // in the client area
    const char16_t* text;
  };
  // Places are in client-area coordinates. A null text skips the text check, which the list needs
  // because it has no single text.
  const Control controls[] = {
      {u"编辑框1", {8, 24, 304, 24}, u"请输入地址..."}, {u"按钮1", {320, 24, 40, 24}, u"开始"},
      {u"标签1", {16, 64, 32, 16}, u"标题："},          {u"标签2", {56, 64, 296, 16}, u""},
      {u"标签5", {16, 96, 32, 16}, u"音乐："},          {u"标签6", {56, 96, 192, 16}, u""},
      {u"标签4", {248, 88, 32, 32}, u"作者："},         {u"标签3", {280, 96, 72, 16}, u""},
      {u"超级列表框1", {8, 128, 360, 120}, nullptr},
  };
  for (const Control& control : controls) {
    const QString name = QString::fromUtf16(control.name);
    SCOPED_TRACE(name.toStdString());
    const auto* widget = window_->findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    // mapTo gives the widget's top-left corner in window coordinates, so the check does not depend
    // on which parent holds the widget.
    EXPECT_EQ(QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()), control.place);
    if (control.text != nullptr) {
      EXPECT_EQ(TextOf(widget), QString::fromUtf16(control.text));
    }
  }
  EXPECT_TRUE(window_->StartButton()->isEnabled());
  // The three info labels map as follows: title to 标签2, author to 标签3, music to 标签6.
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kTitle)->objectName(), QStringLiteral("标签2"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kAuthor)->objectName(), QStringLiteral("标签3"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kMusic)->objectName(), QStringLiteral("标签6"));
}

// Made larger, the address box and the list take the room (the button kept at the
// box's right, the caption column taking the list's width); back at the opening
// size every control is where it opened.
TEST_F(MainWindowTest, ControlsGrowWithTheWindowAndComeBackAtTheOpeningSize) {
  ShowWindow();
  const QSize opening = window_->size();
  // The minimum size equals the opening size, so the window cannot shrink below its opening
  // layout.
  EXPECT_EQ(window_->minimumSize(), opening);
  struct Places {
    QRect box, button, title, list;
    int captionWidth;
  };
  const auto placesNow = [this] {
    return Places{window_->AddressBox()->geometry(), window_->StartButton()->geometry(),
                  window_->InfoLabelWidget(InfoLabel::kTitle)->geometry(),
                  window_->PictureList()->geometry(), window_->PictureList()->columnWidth(1)};
  };
  const auto resizeTo = [this](QSize size) {
    window_->resize(size);
    // Resizing need not take effect at once, so this waits until the window reports the new size,
    // and returns false on timeout.
    return QTest::qWaitFor([&] { return window_->size() == size; }, kWaitMs);
  };
  const auto expectStill = [this](const char* name, QRect place) {
    const auto* widget = window_->findChild<QWidget*>(QString::fromUtf8(name));
    EXPECT_EQ(widget->geometry(), place) << name;
  };

  // Example: a window 100 wider than it opened moves the button from 320 to 420 and widens the box
  // to 404, the title label to 396, the list to 460 and the caption column to 400.
  for (const QSize size : {QSize(1000, 700), QSize(500, 330)}) {
    SCOPED_TRACE(size.width());
    ASSERT_TRUE(resizeTo(size));
    const int wider = size.width() - opening.width();
    const int taller = size.height() - opening.height();
    const Places places = placesNow();
    EXPECT_EQ(places.box, QRect(8, 24, 304 + wider, 24));
    EXPECT_EQ(places.button, QRect(320 + wider, 24, 40, 24));
    EXPECT_EQ(places.title, QRect(56, 64, 296 + wider, 16));
    EXPECT_EQ(places.list, QRect(8, 128, 360 + wider, 120 + taller));
    EXPECT_EQ(places.captionWidth, 300 + wider);
    // The number column stays at 50, so the caption column takes all the added width.
    EXPECT_EQ(window_->PictureList()->columnWidth(0), 50);
    // The rest stays in its corner; the status bar spans the bottom.
    expectStill("标签1", QRect(16, 64, 32, 16));
    expectStill("标签4", QRect(248, 88, 32, 32));
    expectStill("标签3", QRect(280, 96, 72, 16));
    expectStill("标签6", QRect(56, 96, 192, 16));
    const QRect bar = window_->statusBar()->geometry();
    EXPECT_EQ(bar.width(), size.width());
    EXPECT_EQ(bar.bottom(), size.height() - 1);
    EXPECT_LE(places.list.bottom(), bar.top());
  }

  window_->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->isMaximized(); }, kWaitMs));
  // The button's right edge starts at 359 (320 + 40 - 1) and moves by exactly the added width.
  EXPECT_EQ(placesNow().button.right(), 359 + window_->width() - opening.width());

  // Leaves the maximized state before resizing back to the opening size.
  window_->showNormal();
  ASSERT_TRUE(resizeTo(opening));
  const Places back = placesNow();
  EXPECT_EQ(back.box, QRect(8, 24, 304, 24));
  EXPECT_EQ(back.button, QRect(320, 24, 40, 24));
  EXPECT_EQ(back.title, QRect(56, 64, 296, 16));
  EXPECT_EQ(back.list, QRect(8, 128, 360, 120));
  EXPECT_EQ(back.captionWidth, 300);
}

// The size and place the window was closed at come back at the next start;
// without any it opens at its own.
TEST_F(MainWindowTest, TheNextStartOpensWhereTheWindowWasClosed) {
  const fs::path settings =
      fs::temp_directory_path() / ("yunjing-settings-" + std::to_string(::getpid()));
  fs::remove_all(settings);
  // Points native user-scope settings at a per-process folder, so the test neither reads nor
  // overwrites real settings.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(settings.string()));
  // Called before the first show. With no stored geometry the window opens at its own place and
  // size.
  window_->RememberGeometry();
  ShowWindow();
  EXPECT_EQ(window_->frameGeometry(), QRect(50, 50, 380, 290));
  window_->setGeometry(QRect(120, 90, 640, 480));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->size() == QSize(640, 480); }, kWaitMs));
  window_->close();

  // A second window on the same state_ must read back the geometry stored when the first one
  // closed.
  MainWindow next(state_);
  next.RememberGeometry();
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  EXPECT_EQ(next.geometry(), QRect(120, 90, 640, 480));
  // The address box grows by the width above the minimum: 304 + 640 - minimumWidth.
  EXPECT_EQ(next.AddressBox()->width(), 304 + 640 - next.minimumWidth());
  next.close();
  fs::remove_all(settings);
}

TEST_F(MainWindowTest, ListStatusBarAndTimerStartEmptyReadyAndStopped) {
  ShowWindow();
  const auto* list = window_->findChild<QTreeWidget*>(QStringLiteral("超级列表框1"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("编号"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("图片描述"));
  EXPECT_EQ(list->columnWidth(0), 50);
  EXPECT_EQ(list->columnWidth(1), 300);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // The list allows no editing and selects whole rows.
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

  const auto* bar = window_->findChild<QStatusBar*>(QStringLiteral("状态条1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, window_->statusBar());
  EXPECT_EQ(bar->geometry().bottom(), window_->height() - 1);  // docked at the bottom edge
  EXPECT_EQ(bar->geometry().width(), window_->width());
  const QLabel* part = window_->StatusPart();
  EXPECT_TRUE(bar->isAncestorOf(part));
  EXPECT_EQ(part->text(), QStringLiteral("就绪！"));
  // The ready text's part of the bar is at least 480 wide.
  EXPECT_EQ(part->minimumWidth(), 480);
  EXPECT_TRUE(part->isVisible());

  const auto* timer = window_->findChild<QTimer*>(QStringLiteral("时钟1"));
  ASSERT_NE(timer, nullptr);
  // The timer exists but is stopped until a harvest has downloads to run.
  EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, EnterAndTheButtonRefuseAnAddressWithoutTheSiteDomain) {
  ShowWindow();
  struct Press {
    const char* name;
    std::function<void()> press;
  };
  // There are three ways to start. The keypad Enter needs KeypadModifier to count as the keypad
  // key.
  const std::vector<Press> presses = {
      {"button", [this] { QTest::mouseClick(window_->StartButton(), Qt::LeftButton); }},
      {"Return", [this] { QTest::keyClick(AddressBox(), Qt::Key_Return); }},
      {"keypad Enter",
       [this] { QTest::keyClick(AddressBox(), Qt::Key_Enter, Qt::KeypadModifier); }},
  };
  // The placeholder and an address with an upper-case domain are both refused, so the domain check
  // does not fold case.
  for (const char16_t* address : {u"请输入地址...", u"http://YUNJINGJI.COM/article/1.html"}) {
    for (const Press& press : presses) {
      SCOPED_TRACE(press.name);
      AddressBox()->setText(QString::fromUtf16(address));
      // Cleared for each press, so each press must produce exactly one message box.
      messages_.clear();
      press.press();
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0].text, QStringLiteral("地址有误！"));
      EXPECT_EQ(messages_[0].caption, QStringLiteral("no"));
      EXPECT_EQ(messages_[0].flags, kMessageStop);
      // The refusal box must be shown on the UI thread.
      EXPECT_TRUE(messages_[0].onUiThread);
      // Nothing else happens: the address stays and no harvest starts.
      EXPECT_EQ(AddressBox()->text(), QString::fromUtf16(address));
      EXPECT_FALSE(state_->busy.load());
      EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("就绪！"));
    }
  }
}

TEST_F(MainWindowTest, OtherKeysAreTypedIntoTheAddressBox) {
  ShowWindow();
  AddressBox()->clear();
  QTest::keyClicks(AddressBox(), QStringLiteral("http://a/"));
  // Tab adds nothing to the box and shows no message.
  QTest::keyClick(AddressBox(), Qt::Key_Tab);
  EXPECT_EQ(AddressBox()->text(), QStringLiteral("http://a/"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(MainWindowTest, ALeftClickEmptiesTheAddressBoxEveryTime) {
  ShowWindow();
  struct Case {
    const char16_t* text;
    Qt::MouseButton button;
    const char16_t* after;
  };
  // A left click empties any text, even text that is already empty. A right click leaves the text
  // as it was.
  const Case cases[] = {
      {u"请输入地址...", Qt::LeftButton, u""},
      {u"http://yunjingji.com/article/1.html", Qt::LeftButton, u""},
      {u"", Qt::LeftButton, u""},
      {u"http://yunjingji.com/article/1.html", Qt::RightButton,
       u"http://yunjingji.com/article/1.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    AddressBox()->setText(QString::fromUtf16(c.text));
    // (100, 12) lies inside the 304 x 24 box.
    QTest::mouseClick(AddressBox(), c.button, Qt::NoModifier, QPoint(100, 12));
    EXPECT_EQ(AddressBox()->text(), QString::fromUtf16(c.after));
  }
  // Typed after a click, then clicked again: empty again.
  QTest::mouseClick(AddressBox(), Qt::LeftButton);
  QTest::keyClicks(AddressBox(), QStringLiteral("yunjingji.com/x"));
  EXPECT_EQ(AddressBox()->text(), QStringLiteral("yunjingji.com/x"));
  QTest::mouseClick(AddressBox(), Qt::LeftButton);
  EXPECT_EQ(AddressBox()->text(), QString());
  // Both presses of a double click.
  AddressBox()->setText(QStringLiteral("abc"));
  // A double click empties the box here too, even though the text was set only just before it.
  QTest::mouseDClick(AddressBox(), Qt::LeftButton);
  EXPECT_EQ(AddressBox()->text(), QString());
}

// The whole road through the window: Enter with an article address, the harvest
// fills the labels and the list from its thread, the timer runs the downloads.
TEST_F(MainWindowTest, EnterHarvestsAndDownloadsAnArticleIntoTheWindow) {
  const fs::path directory =
      fs::temp_directory_path() / ("yunjing-window-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  state_->baseDirectory = directory;
  state_->receiveTimeoutSeconds = 5;

  test::ArticleSite site;
  // The two served pictures are 20000 and 7000 bytes, so the saved files can be told apart.
  const std::string first = test::JpegBytes(20000, 1);
  const std::string second = test::JpegBytes(7000, 2);
  site.Serve("/p/1.jpg", first);
  site.Serve("/p/2.jpg", second);
  // The page has the title 山|水, an author, no music, and two pictures; the first caption contains
  // a <br>.
  site.Serve("/yunjingji.com/a.html",
             test::ArticlePageUtf8(
                 "山|水", "摄影者", "",
                 {{site.Url("/p/1.jpg"), "第一<br>张"}, {site.Url("/p/2.jpg"), "第二张"}}),
             "text/html; charset=utf-8");
  ShowWindow();
  AddressBox()->setText(QString::fromStdString(site.Url("/yunjingji.com/a.html")));
  QTest::keyClick(AddressBox(), Qt::Key_Return);
  // busy is already set when the Return key press returns, before any wait.
  EXPECT_TRUE(state_->busy.load());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !state_->busy.load(); }, kWaitMs));

  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("下载完成，共2个图片"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kTitle)->text(), QStringLiteral("山|水"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kAuthor)->text(), QStringLiteral("摄影者"));
  // An empty music entry is shown as 无.
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kMusic)->text(), QStringLiteral("无"));
  const QTreeWidget* list = window_->PictureList();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("1"));
  // The <br> in the caption becomes a space in the list.
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("第一 张"));
  EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("2"));
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("第二张"));
  EXPECT_TRUE(window_->StartButton()->isEnabled());
  EXPECT_FALSE(window_->Timer()->isActive());

  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The title 山|水 gives the folder 山 水: the bar is replaced by a space.
  EXPECT_EQ(read(directory / "山 水" / "1.jpg"), first);
  EXPECT_EQ(read(directory / "山 水" / "2.jpg"), second);
  // The window is destroyed and its workers are waited for before the folder is removed, so
  // nothing writes into it afterward.
  window_.reset();
  WaitForWorkersToLetGo();
  fs::remove_all(directory);
}

TEST_F(MainWindowTest, AFailedPageFetchEndsWithTheInvalidAddressBoxFromTheHarvestThread) {
  ShowWindow();
  // The domain appears only in the query. The address passes the domain check, but the fetch to
  // port 1 on loopback is expected to fail.
  AddressBox()->setText(QStringLiteral("http://127.0.0.1:1/?from=yunjingji.com"));
  window_->OnStartClicked();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !messages_.empty(); }, kWaitMs));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("地址无效！"));
  EXPECT_EQ(messages_[0].caption, QStringLiteral("no"));
  // The flags are the exclamation kind here, while a refused address gets the stop kind.
  EXPECT_EQ(messages_[0].flags, kMessageExclamation);
  EXPECT_TRUE(messages_[0].onUiThread);
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("就绪！"));
  // Waits until busy clears, so TearDown never meets a running harvest.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !state_->busy.load(); }, kWaitMs));
}

// A link or a text with an address dragged from a browser replaces what the
// address box holds, wherever on the window it is dropped.
TEST_F(MainWindowTest, ADroppedAddressGoesIntoTheAddressBox) {
  ShowWindow();
  struct Case {
    const char* name;
    QList<QUrl> urls;
    QString text;
    QString expected;  // empty: the drop is refused and the box keeps its text
  };
  const QString article = QStringLiteral("https://www.yunjingji.com/article/12345.html");
  // A link is taken as is. A local file URL is skipped in favour of the web link after it. An
  // address is picked out of a sentence. An address without a scheme is trimmed and only its first
  // line kept. A drop with only a local file or only blank text is refused.
  const Case cases[] = {
      {"link", {QUrl(article)}, article, article},
      {"local file first, then a link",
       {QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")), QUrl(article)},
       QString(),
       article},
      {"address inside a sentence",
       {},
       QStringLiteral("看这篇 ") + article + QStringLiteral(" 好看"),
       article},
      {"address without a scheme",
       {},
       QStringLiteral("  www.yunjingji.com/a.html \nsecond line"),
       QStringLiteral("www.yunjingji.com/a.html")},
      {"local file only",
       {QUrl::fromLocalFile(QStringLiteral("/tmp/a.html"))},
       QString(),
       QString()},
      {"blank text", {}, QStringLiteral(" \n\t "), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddressBox()->setText(QStringLiteral("请输入地址..."));
    QMimeData data;
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    // A null QString in a case means no text format is put into the drag data at all.
    if (!c.text.isNull()) data.setText(c.text);
    const QPoint where = AddressBox()->geometry().center();
    // Both events go to the window rather than the box, at the box's centre.
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), !c.expected.isEmpty());
    // A refused drag ends there: no drop is sent, and the box keeps the placeholder.
    if (!enter.isAccepted()) continue;
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(AddressBox()->text(),
              c.expected.isEmpty() ? QStringLiteral("请输入地址...") : c.expected);
  }
  // The box itself takes no drops: they would be typed into the middle of its text.
  EXPECT_FALSE(AddressBox()->acceptDrops());
  EXPECT_TRUE(window_->acceptDrops());
}

// The additions to the status bar: a bar that cannot overflow on large files, a
// busy bar while the size is unknown, and a detail text shortened to fit.
TEST_F(MainWindowTest, TheStatusLineShowsProgressAndShortensItsDetail) {
  ShowWindow();
  StatusLine& status = window_->Status();
  struct Case {
    int64_t received, total;
    int maximum, value;
  };
  // value is received * 1000 / total, capped at 1000. 3e9 of 6e9 gives 500 past 32-bit sizes.
  // INT64_MAX / 2 of INT64_MAX gives 499 because the odd maximum makes the ratio slightly under a
  // half, which also shows no 64-bit multiply overflowed. A total of 0 or below sets maximum 0,
  // which QProgressBar shows as busy.
  const Case cases[] = {
      {0, 100, 1000, 0},
      {50, 100, 1000, 500},
      {100, 100, 1000, 1000},
      {150, 100, 1000, 1000},                         // more than announced: full, no more
      {3'000'000'000LL, 6'000'000'000LL, 1000, 500},  // past 2 GiB
      {INT64_MAX / 2, INT64_MAX, 1000, 499},          // no overflow near the top
      {12345, 0, 0, 0},                               // size unknown: busy
      {0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
    status.ShowProgress(2, 7, c.received, c.total);
    EXPECT_EQ(status.Progress()->maximum(), c.maximum);
    // In busy mode the value has no meaning, so it is not checked.
    if (c.maximum > 0) {
      EXPECT_EQ(status.Progress()->value(), c.value);
    }
    // The count label shows the item number and the total: 2 of 7 gives "2/7".
    EXPECT_EQ(status.Count()->text(), QStringLiteral("2/7"));
  }
  status.ClearProgress();
  EXPECT_TRUE(status.Progress()->isHidden());
  EXPECT_TRUE(status.Count()->isHidden());

  // The long middle part is cut from the shown text, which keeps the start and end. The full path
  // stays in DetailText and the tooltip.
  const QString path = QStringLiteral("/home/用户/图片/云景集/") + QString(40, QChar(u'长')) +
                       QStringLiteral("/结尾");
  status.SetDetail(path);
  EXPECT_EQ(status.DetailText(), path);
  EXPECT_EQ(status.Detail()->toolTip(), path);
  const QString shown = status.Detail()->text();
  EXPECT_LT(shown.size(), path.size());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/结尾"))) << shown.toStdString();
  // The detail label sits inside the bar and starts past the width of the ready text.
  EXPECT_TRUE(window_->statusBar()->rect().contains(status.Detail()->geometry()));
  EXPECT_GT(
      status.Detail()->x(),
      QFontMetrics(window_->StatusPart()->font()).horizontalAdvance(window_->StatusPart()->text()));
  status.SetDetail(QString());
  EXPECT_TRUE(status.Detail()->isHidden());
}

TEST_F(MainWindowTest, AFileOfTheRunThatCouldNotBeWrittenIsShownInsteadOfTheFolder) {
  ShowWindow();
  // With no unwritten files, the finished run shows its folder. With one unwritten file, that
  // file's message is shown in its place.
  ArticleRecord article;
  article.folder = "/tmp/文章";
  window_->OnRunFinished(article);
  EXPECT_EQ(window_->Status().DetailText(), QStringLiteral("/tmp/文章"));

  window_->Status().SetDetail(QString());
  article.unwrittenFiles.push_back("无法写入 /tmp/文章/index.html：磁盘已满");
  window_->OnRunFinished(article);
  EXPECT_EQ(window_->Status().DetailText(),
            QStringLiteral("无法写入 /tmp/文章/index.html：磁盘已满"));
}

}  // namespace
}  // namespace yj

// The window port: calls from worker threads carried out on the UI thread, in
// order, and a clean way out when the window goes while workers still call.
#include "gui/qt_window_port.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "gui/main_window.h"
#include "gui/window_rows.h"
#include "gui/window_status.h"
#include "queue/download_queue.h"
#include "tests/gui/qt_application.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/article_site.h"
#include "tests/support/scratch_directory.h"

namespace yj {
namespace {

using test::ShownMessage;

// The fixture's wait is only a guard against a hang: every wait in this file uses it, so a port
// that deadlocks fails its test instead of stalling the whole run.
constexpr int kWaitMs = test::kWindowWaitMs;

// Each test gets a fresh window from WindowFixture and keeps the window's port in a shared
// pointer, so the port outlives window_.reset() and can still be called after the window is gone.
class QtWindowPortTest : public test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    port_ = window_->Port();
  }

  // Runs `work` on a thread of its own while the UI thread handles events.
  void RunOnWorker(std::function<void()> work) {
    // The flag is atomic because the worker writes it while the UI thread reads it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done.store(true);
    });
    // qWaitFor keeps handling events while it polls, so calls the worker posts to the UI thread
    // get carried out; a plain join here would deadlock any call that waits for the UI thread's
    // answer.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, kWaitMs);
    // The join comes before the check, even after a timeout, because the worker's lambda refers to
    // locals of this frame.
    worker.join();
    EXPECT_TRUE(finished);
  }

  std::shared_ptr<QtWindowPort> port_;
};

TEST_F(QtWindowPortTest, WorkerCallsRunOnTheUiThreadInOrderAndReturnTheirValues) {
  window_->AddressBox()->setText(QStringLiteral("http://yunjingji.com/文章?id=1"));
  std::string address;
  std::vector<int> rows;
  RunOnWorker([&] {
    address = port_->AddressText();
    port_->ShowMessage("1", "a", kMessageStop);
    port_->SetStatusText("获取信息...");
    port_->ClearRows();
    // AppendRow returns the new row's index counted from 0 after ClearRows, so the three calls
    // give 0, 1 and 2.
    for (const char* number : {"1", "2", "3"}) rows.push_back(port_->AppendRow(number));
    port_->SetCell(1, 1, "第二张");
    // Row 7 and column 2 do not exist; the test expects both calls to be ignored, leaving three
    // rows and row 0's second column empty.
    port_->SetCell(7, 1, "no such row");
    port_->SetCell(0, 2, "no such column");
    port_->SetLabel(InfoLabel::kTitle, "标题甲");
    port_->SetLabel(InfoLabel::kAuthor, "作者乙");
    port_->SetLabel(InfoLabel::kMusic, "音乐丙");
    port_->SetStartEnabled(false);
    port_->SetTimerPeriod(500);
    // The message shown after this call is still expected second, so a call from the worker does
    // not disturb the queued order.
    port_->ProcessPendingMessages();  // nothing to do off the UI thread
    port_->ShowMessage("地址无效！", "no", kMessageExclamation);
  });

  EXPECT_EQ(address, "http://yunjingji.com/文章?id=1");
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
  // Only the two ShowMessage calls are recorded, in call order; the fixture's handler marks each
  // one by whether it ran on the window's thread.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].text, QStringLiteral("1"));
  EXPECT_EQ(messages_[0].flags, kMessageStop);
  EXPECT_EQ(messages_[1].text, QStringLiteral("地址无效！"));
  EXPECT_EQ(messages_[1].caption, QStringLiteral("no"));
  EXPECT_EQ(messages_[1].flags, kMessageExclamation);
  for (const ShownMessage& message : messages_) EXPECT_TRUE(message.onUiThread);

  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("获取信息..."));
  const QTreeWidget* list = window_->PictureList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("3"));
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("第二张"));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QString());
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kTitle)->text(), QStringLiteral("标题甲"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kAuthor)->text(), QStringLiteral("作者乙"));
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kMusic)->text(), QStringLiteral("音乐丙"));
  EXPECT_FALSE(window_->StartButton()->isEnabled());
  // A period of 500 starts the timer with that interval; the period of 0 given later is expected
  // to stop it.
  EXPECT_TRUE(window_->Timer()->isActive());
  EXPECT_EQ(window_->Timer()->interval(), 500);

  RunOnWorker([&] {
    port_->ClearRows();
    port_->SetTimerPeriod(0);
    port_->SetStartEnabled(true);
  });
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_FALSE(window_->Timer()->isActive());
  EXPECT_TRUE(window_->StartButton()->isEnabled());
}

// Characters outside the Basic Multilingual Plane, which QString holds as surrogate pairs, must
// survive the trip from std::string to the widgets and back.
TEST_F(QtWindowPortTest, LabelsAndRowsShowEveryCharacterEmojiIncluded) {
  port_->SetLabel(InfoLabel::kTitle, "春🌸游 & 灯光");
  // On the UI thread AppendRow returns at once, so its row index can be passed straight to
  // SetCell.
  port_->SetCell(port_->AppendRow("1"), 1, "花开 🌸");
  EXPECT_EQ(window_->InfoLabelWidget(InfoLabel::kTitle)->text(), QStringLiteral("春🌸游 & 灯光"));
  ASSERT_EQ(window_->PictureList()->topLevelItemCount(), 1);
  EXPECT_EQ(window_->PictureList()->topLevelItem(0)->text(1), QStringLiteral("花开 🌸"));
  window_->AddressBox()->setText(QStringLiteral("http://yunjingji.com/😀"));
  EXPECT_EQ(port_->AddressText(), "http://yunjingji.com/😀");
}

// On the UI thread nothing is posted: values come back directly and the message box runs
// synchronously, so messages_ is already filled on the next line.
TEST_F(QtWindowPortTest, CallsOnTheUiThreadRunAtOnce) {
  window_->AddressBox()->setText(QStringLiteral("甲"));
  EXPECT_EQ(port_->AddressText(), "甲");
  EXPECT_EQ(port_->AppendRow("1"), 0);
  EXPECT_EQ(port_->AppendRow("2"), 1);
  port_->ShowMessage("x", "no", kMessageStop);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].onUiThread);
}

// The harvest starts the run from its own thread; from then on the queue's
// ticks (the timer's and those a finished download asks for) run on the UI
// thread and end the run there.
TEST_F(QtWindowPortTest, ARunStartedFromAWorkerEndsOnTheUiThread) {
  const std::filesystem::path directory = test::ScratchDirectory("yunjing-port-");
  test::ArticleSite site;
  site.Serve("/p/1.jpg", test::JpegBytes(5000, 1));
  state_->baseDirectory = directory;
  state_->receiveTimeoutSeconds = 2;
  state_->pictureUrls = {site.Url("/p/1.jpg")};
  state_->picturePaths = {directory / "1.jpg"};
  state_->pictureCount = 1;
  state_->article.folder = directory;
  PictureRecord record;
  record.number = 1;
  record.address = site.Url("/p/1.jpg");
  record.file = directory / "1.jpg";
  state_->article.pictures = {record};
  // busy is set as a harvest would leave it; the run is expected to clear it when it ends, and the
  // wait below watches for exactly that.
  state_->busy.store(true);

  RunOnWorker([this] {
    port_->ClearRows();
    port_->AppendRow("1");
    port_->SetStartEnabled(false);
    StartDownloadRun(state_, port_);
  });
  // The worker returns as soon as the run is started; from then on the run moves only through
  // ticks on the UI thread, which qWaitFor lets run while it polls busy.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !state_->busy.load(); }, kWaitMs));
  EXPECT_EQ(window_->StatusPart()->text(), QString::fromStdString(CompletionText(1, 0)));
  EXPECT_TRUE(window_->StartButton()->isEnabled());
  EXPECT_FALSE(window_->Timer()->isActive());
  EXPECT_EQ(test::ReadFile(directory / "1.jpg"), test::JpegBytes(5000, 1));
  window_.reset();
  std::filesystem::remove_all(directory);
}

// What the queue and the harvest report beyond the controls arrives from their
// threads and lands in the rows and the status bar.
TEST_F(QtWindowPortTest, RowStatesReasonsAndNoticesArriveFromWorkers) {
  PictureRecord failed;
  failed.number = 2;
  failed.state = PictureState::kFailed;
  failed.address = "http://127.0.0.1:1/p/2.jpg";
  failed.reason = "服务器回答 404";
  RunOnWorker([&] {
    port_->ClearRows();
    port_->AppendRow("1");
    port_->AppendRow("2");
    // Expected afterwards: only the second row marked downloading, the count part reading 2/2 and
    // the progress timer running.
    port_->PictureStarted(2, 1);
  });
  const QTreeWidget* list = window_->PictureList();
  EXPECT_EQ(PictureRows::Facts(*list->topLevelItem(0)).state, PictureState::kWaiting);
  EXPECT_EQ(PictureRows::Facts(*list->topLevelItem(1)).state, PictureState::kDownloading);
  EXPECT_EQ(window_->Status().Count()->text(), QStringLiteral("2/2"));
  EXPECT_TRUE(window_->ProgressTimer()->isActive());

  RunOnWorker([&] {
    // The worker returns without waiting for this call to be handled.
    port_->ProgressChanged();  // only noted: nothing waits for the UI thread
    // The record's number 2 selects the second row, and its reason becomes the tooltip of the
    // first column.
    port_->PictureFinished(failed);
    port_->Notice("图片列表不完整");
  });
  EXPECT_EQ(PictureRows::Facts(*list->topLevelItem(1)).state, PictureState::kFailed);
  EXPECT_EQ(list->topLevelItem(1)->toolTip(0), QStringLiteral("服务器回答 404"));
  EXPECT_EQ(PictureRows::Facts(*list->topLevelItem(1)).address,
            QStringLiteral("http://127.0.0.1:1/p/2.jpg"));
  EXPECT_EQ(window_->Status().DetailText(), QStringLiteral("图片列表不完整"));

  RunOnWorker([&] {
    port_->SetStatusText("就绪！");
    // PageFailed writes to the detail part and is expected to stop the progress timer and hide the
    // bar, while the main part keeps the text set just before.
    port_->PageFailed("无法连接服务器");
  });
  EXPECT_EQ(window_->StatusPart()->text(), QStringLiteral("就绪！"));
  EXPECT_EQ(window_->Status().DetailText(), QStringLiteral("无法连接服务器"));
  EXPECT_FALSE(window_->ProgressTimer()->isActive());
  EXPECT_TRUE(window_->Status().Progress()->isHidden());
}

// With the window gone, every call must return without posting or blocking, from the UI thread and
// from a worker alike; calls with a result give an empty string or -1.
TEST_F(QtWindowPortTest, CallsAfterTheWindowHasGoneReturnAtOnce) {
  window_.reset();
  auto callEverything = [this] {
    EXPECT_EQ(port_->AddressText(), std::string());
    EXPECT_EQ(port_->AppendRow("1"), -1);
    port_->SetStatusText("x");
    port_->SetLabel(InfoLabel::kTitle, "x");
    port_->ClearRows();
    port_->SetCell(0, 1, "x");
    port_->SetStartEnabled(true);
    port_->SetTimerPeriod(500);
    port_->ShowMessage("x", "no", kMessageStop);
    port_->ProcessPendingMessages();
    port_->RequestTick();
    port_->PictureStarted(1, 1);
    port_->PictureFinished(PictureRecord());
    port_->ProgressChanged();
    port_->RunFinished(ArticleRecord());
    port_->PageFailed("x");
    port_->Notice("x");
  };
  callEverything();
  std::thread worker(callEverything);
  worker.join();
  // Any posted call would run here, so an empty messages_ also shows that no box was left queued.
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.empty());
}

TEST_F(QtWindowPortTest, ACallWaitingForTheUiThreadIsReleasedWhenTheWindowGoes) {
  // Only the first call is posted: the second finds the window gone.
  std::promise<void> posted;
  // The hook runs for each posted call; the flag keeps set_value to a single call, because a
  // second set_value on a promise throws.
  port_->SetPostedHookForTesting([&posted, first = true]() mutable {
    if (first) posted.set_value();
    first = false;
  });
  int row = 0;
  std::string address = "unchanged";
  std::thread worker([&] {
    // The UI thread sits in the future's wait and handles no events, so this call stays blocked
    // until the window is destroyed.
    row = port_->AppendRow("1");  // posted, but the UI thread handles no events
    address = port_->AddressText();
  });
  posted.get_future().wait();
  // The window is reset only once the post is known to have happened, so the test covers a call
  // already in flight rather than the early return checked in the previous test.
  window_.reset();
  worker.join();
  // The released call yields -1, and the AddressText after it finds the window gone and returns an
  // empty string.
  EXPECT_EQ(row, -1);
  EXPECT_EQ(address, std::string());
}

}  // namespace
}  // namespace yj

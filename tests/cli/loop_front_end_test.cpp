// The front-end loop: tasks run on its own thread, woken by news rather than
// by polling, and it stops at once.
#include "cli/loop_front_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/recording_view.h"

namespace yj {
namespace {

// Waits (bounded) until `done` holds.
template <typename Condition>
bool Eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(LoopFrontEnd, RunsPeriodicAndProgressTasksOnItsThread) {
  auto state = std::make_shared<ProgramState>();
  auto view = std::make_shared<test::RecordingView>();
  std::atomic<int> periods{0};
  std::atomic<int> redraws{0};
  std::atomic<bool> offThread{false};
  {
    LoopFrontEnd front(state, view);
    std::thread::id loopThread;
    front.RunOnUiThread([&] { loopThread = std::this_thread::get_id(); });
    front.EveryPeriod(5, [&] {
      offThread = offThread || std::this_thread::get_id() != loopThread;
      ++periods;
    });
    front.OnProgress(std::chrono::milliseconds(5), [&] {
      offThread = offThread || std::this_thread::get_id() != loopThread;
      ++redraws;
    });
    // No news, no redraw: while two periods run by, nothing is redrawn. Then
    // progress news from a download thread reaches the view at once and wakes
    // the redraw.
    EXPECT_TRUE(Eventually([&] { return periods.load() >= 2; }));
    EXPECT_EQ(redraws.load(), 0);
    std::thread([port = front.port()] { port->ProgressChanged(); }).join();
    EXPECT_TRUE(Eventually([&] { return redraws.load() > 0; }));
  }  // stops without waiting for a period to run out
  EXPECT_FALSE(offThread.load());
  EXPECT_EQ(view->progressCalls->load(), 1);
}

TEST(LoopFrontEnd, ProgressAfterTheFrontEndHasGoneIsHarmless) {
  auto state = std::make_shared<ProgramState>();
  auto view = std::make_shared<test::RecordingView>();
  std::shared_ptr<LoopWindowPort> port;
  {
    LoopFrontEnd front(state, view);
    port = front.port();
  }
  // A download thread that outlives the front end still holds the port.
  std::thread([port] { port->ProgressChanged(); }).join();
  port->SetStatusText("late");  // the loop has stopped: returns at once
  EXPECT_TRUE(view->statusTexts.empty()) << "a call after the end reached the view";
}

}  // namespace
}  // namespace yj

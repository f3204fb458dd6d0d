// A main window on a fresh program state, with its message boxes recorded
// instead of shown; the window tests build on it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

#include "gui/main_window.h"
#include "gui/qt_window_port.h"
#include "tests/gui/qt_application.h"

namespace yj::test {

inline constexpr int kWindowWaitMs = 60000;  // only a guard against a hang

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_shared<ProgramState>();
    window_ = std::make_unique<MainWindow>(state_);
    window_->Port()->SetMessageBoxHandler([this](const QString& text, const QString& caption,
                                                 int flags) {
      messages_.push_back({text, caption, flags, QThread::currentThread() == window_->thread()});
    });
  }

  void ShowWindow() {
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Harvest and download threads hold the state until they have returned.
  void WaitForWorkersToLetGo() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return state_.use_count() == 1; }, kWindowWaitMs));
  }

  std::shared_ptr<ProgramState> state_;
  std::unique_ptr<MainWindow> window_;
  std::vector<ShownMessage> messages_;
};

}  // namespace yj::test

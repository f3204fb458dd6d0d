// The QApplication of the window tests: created once before the first test, on
// the offscreen platform unless another one is asked for.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

namespace yj::test {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// One message box that the window would have shown.
struct ShownMessage {
  QString text;
  QString caption;
  int flags = 0;
  bool onUiThread = false;
};

}  // namespace yj::test

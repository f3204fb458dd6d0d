// The program-wide state: what start-up puts into it and how it is given up.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "text/codepage.h"

namespace yj {
namespace {

// Sets or removes an environment variable for the life of the object.
class ScopedVariable {
 public:
  // The old value is kept before the change so the destructor can restore it; name_ holds the
  // pointer only, so the name must outlive the object.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was unset before is unset again rather than left empty.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgramTest, TheSiteDomainComesFromTheEnvironmentWhenSetAndNotEmpty) {
  struct Case {
    std::optional<std::string> variable;
    Text expected;
  };
  // Unset and empty both give the default domain; a non-ASCII value comes back converted to GBK
  // text.
  const Case cases[] = {
      {std::nullopt, "yunjingji.com"},
      {"", "yunjingji.com"},
      {"example.org", "example.org"},
      {"云景.中国", Utf8ToGbkText("云景.中国")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    // The variable is set for one iteration and restored when it ends.
    ScopedVariable variable(kSiteDomainVariable, c.variable);
    EXPECT_EQ(SiteDomainSetting(), c.expected);
    // CreateGlobals must take the same value into the shared state.
    EXPECT_EQ(CreateGlobals()->siteDomain, c.expected);
  }
}

TEST(ProgramTest, CreateGlobalsStartsEmptyBesideTheProgram) {
  const std::string directory = ProgramDirectory();
  // The program directory is the resolved executable's parent, with no trailing separator.
  EXPECT_EQ(directory, std::filesystem::canonical("/proc/self/exe").parent_path().string());
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');

  const auto state = CreateGlobals();
  EXPECT_EQ(state->baseDirectory, std::filesystem::path(directory));
  EXPECT_TRUE(state->pictureUrls.empty());
  EXPECT_TRUE(state->picturePaths.empty());
  EXPECT_EQ(state->pictureCount, 0);
  EXPECT_EQ(state->downloadCursor, 0);
  EXPECT_EQ(state->progress.bytesTotal.load(), 0);
  EXPECT_EQ(state->progress.bytesReceived.load(), 0);
  EXPECT_TRUE(state->currentUrl.empty());
  EXPECT_TRUE(state->articleFolder.empty());
  EXPECT_FALSE(state->busy.load());
  // A socket that was never opened reports handle 0.
  EXPECT_EQ(state->tcpSocket.Handle(), 0);
}

TEST(ProgramTest, DestroyGlobalsLeavesAStateAWorkerHoldsToTheWorker) {
  auto state = CreateGlobals();
  // A second shared pointer stands for a worker that still holds the state.
  auto held = state;  // as a running harvest or download holds it
  held->pictureUrls.push_back("http://a/1.jpg");
  // With another holder left DestroyGlobals returns false, yet it still clears the caller's
  // pointer, and the state lives on with the holder.
  EXPECT_FALSE(DestroyGlobals(state));
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(held->pictureUrls.size(), 1u);

  // The last holder's call returns true.
  EXPECT_TRUE(DestroyGlobals(held));
  EXPECT_EQ(held, nullptr);
}

}  // namespace
}  // namespace yj

// `yunjing` without arguments: the window program found beside it or in
// libexec, and a clear refusal where no display exists.
#include "cli/window_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_variable.h"

namespace yj {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, then writes a tiny shell script and gives it mode 0755, so the
// file both exists and is executable at the searched place.
void MakeExecutable(const fs::path& path) {
  fs::create_directories(path.parent_path());
  test::WriteFile(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), 0755);
}

TEST(WindowLauncherTest, FindsTheWindowProgramBesideOrInLibexec) {
  // The process id in the name keeps parallel runs apart; any tree left by an earlier run is
  // removed before the checks start.
  const fs::path root = fs::temp_directory_path() / ("yj_launcher_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  // With an empty bin folder and no libexec tree, nothing is found.
  EXPECT_FALSE(FindWindowProgram(bin));

  MakeExecutable(root / "libexec/yunjing/yunjing-window");
  EXPECT_EQ(FindWindowProgram(bin), root / "libexec/yunjing/yunjing-window");

  MakeExecutable(bin / "yunjing-window");  // the build tree: beside it wins
  EXPECT_EQ(FindWindowProgram(bin), bin / "yunjing-window");
  fs::remove_all(root);
}

TEST(WindowLauncherTest, WithoutADisplayItSaysSoAndPointsToTheCommandLine) {
  // All three variables are cleared for this test, so DisplayAvailable has no display setting to
  // find.
  test::ScopedVariable display("DISPLAY", std::nullopt);
  test::ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  test::ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
  ASSERT_FALSE(DisplayAvailable());
  // The temporary file stands in for the error stream, so after a rewind the refusal text can be
  // read back and searched.
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  char name[] = "yunjing";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(StartWindowProgram(1, argv, err), kExitBadAddress);
  std::rewind(err);
  std::string said(4096, '\0');
  // Reads up to 4096 bytes and shrinks the string to the count actually read.
  said.resize(std::fread(said.data(), 1, said.size(), err));
  std::fclose(err);
  EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
  EXPECT_NE(said.find("yunjing --help"), std::string::npos) << said;
}

}  // namespace
}  // namespace yj

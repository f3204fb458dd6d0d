// The program-wide state: what start-up puts into it and how it is given up.
#include "program/program.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "text/codepage.h"

#include "tests/support/scoped_variable.h"

namespace yj {
namespace {

using test::ScopedVariable;

TEST(ProgramTest, TheSiteDomainComesFromTheEnvironmentWhenSetAndNotEmpty) {
  struct Case {
    std::optional<std::string> variable;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "yunjingji.com"},
      {"", "yunjingji.com"},
      {"example.org", "example.org"},
      {"云景.中国", "云景.中国"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    ScopedVariable variable(kSiteDomainVariable, c.variable);
    EXPECT_EQ(SiteDomainSetting(), c.expected);
    EXPECT_EQ(CreateGlobals()->siteDomain, c.expected);
  }
}

TEST(ProgramTest, CreateGlobalsStartsEmptyBesideTheProgram) {
  const std::string directory = ProgramDirectory();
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
  EXPECT_TRUE(state->article.folderName.empty());
  EXPECT_FALSE(state->busy.load());
  EXPECT_EQ(state->tcpSocket.Handle(), 0);
}

TEST(ProgramTest, DestroyGlobalsLeavesAStateAWorkerHoldsToTheWorker) {
  auto state = CreateGlobals();
  auto held = state;  // as a running harvest or download holds it
  held->pictureUrls.push_back("http://a/1.jpg");
  EXPECT_FALSE(DestroyGlobals(state));
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(held->pictureUrls.size(), 1u);

  EXPECT_TRUE(DestroyGlobals(held));
  EXPECT_EQ(held, nullptr);
}

// The window saves beside the program when it may write there, and into the
// user's pictures folder when it is installed where it may not.
TEST(ProgramTest, TheWindowSavesBesideTheProgramOrInThePicturesFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("yunjing-save-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "program");
  fs::create_directories(root / "locked");
  ::chmod((root / "locked").c_str(), 0555);
  // Mode bits do not stop a privileged user; /proc takes no new file from anyone.
  const fs::path readOnly = ::geteuid() == 0 ? fs::path("/proc") : root / "locked";
  const fs::path pictures = root / "home" / "Pictures";  // missing until needed
  const fs::path inPictures = pictures / "云景集";

  struct Case {
    const char* name;
    fs::path program, pictures, expected;
  };
  const Case cases[] = {
      {"writable program directory", root / "program", pictures, root / "program"},
      {"read-only program directory", readOnly, pictures, inPictures},
      {"again: the pictures folder exists now", readOnly, pictures, inPictures},
      {"no pictures folder known", readOnly, fs::path(), readOnly},
      {"pictures folder not writable either", readOnly, readOnly / "Pictures", readOnly},
      {"program directory missing", root / "gone", pictures, inPictures},
      // Installed: even a user who may write there gets the pictures folder.
      {"installed under /usr", "/usr/bin", pictures, inPictures},
      {"installed under /opt", "/opt/yunjing/bin", pictures, inPictures},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowSaveDirectory(c.program, c.pictures), c.expected);
  }
  EXPECT_TRUE(fs::is_directory(inPictures));
  EXPECT_TRUE(IsWritableDirectory(inPictures));
  EXPECT_FALSE(IsWritableDirectory(readOnly));
  EXPECT_FALSE(IsWritableDirectory(root / "gone"));
  EXPECT_TRUE(IsSystemProgramDirectory("/usr/local/bin"));
  EXPECT_TRUE(IsSystemProgramDirectory("/bin"));
  EXPECT_FALSE(IsSystemProgramDirectory("/home/u/yunjing/build/app"));
  EXPECT_FALSE(IsSystemProgramDirectory("/usrx/bin"));
  // The probe leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(root / "program"));
  EXPECT_TRUE(fs::is_empty(inPictures));
  ::chmod((root / "locked").c_str(), 0755);
  fs::remove_all(root);
}

}  // namespace
}  // namespace yj

// The configuration file: found where the user keeps configuration, overridden
// by the command line, and every mistake in it named by file, line and key.
#include "program/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "cli/command_line.h"
#include "cli/options.h"
#include "tests/cli/cli_test_streams.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_variable.h"

namespace yj {
namespace {

using test::ScopedVariable;

namespace fs = std::filesystem;
using test::WriteFile;

// Each test gets its own folder under the system temp directory, named by process id and test name
// so concurrent or repeated runs never share files. XDG_CONFIG_HOME points at its xdg subfolder,
// which makes userFile_ the file the program reads by default.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("yunjing-config-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run with the same process id and test name are cleared first, so
    // no stale config.toml can leak into this test.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "xdg" / "yunjing");
    userFile_ = directory_ / "xdg" / "yunjing" / "config.toml";
    // Held in an optional so TearDown can restore the variable at a chosen moment, before the
    // folder it names is deleted.
    xdg_.emplace("XDG_CONFIG_HOME", (directory_ / "xdg").string());
  }
  void TearDown() override {
    xdg_.reset();
    fs::remove_all(directory_);
  }

  fs::path directory_;
  fs::path userFile_;  // where the program looks by default
  std::optional<ScopedVariable> xdg_;
};

TEST_F(ConfigFileTest, FoundInTheUsersConfigurationFolder) {
  struct Case {
    std::optional<std::string> xdg, home;
    fs::path file;
  };
  // An absolute XDG_CONFIG_HOME is used as it stands. Unset, empty or relative values fall back to
  // HOME/.config. With neither variable set, the expected path is empty.
  const Case cases[] = {
      {"/x", "/home/me", "/x/yunjing/config.toml"},
      {std::nullopt, "/home/me", "/home/me/.config/yunjing/config.toml"},
      {"", "/home/me", "/home/me/.config/yunjing/config.toml"},
      {"relative", "/home/me", "/home/me/.config/yunjing/config.toml"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // These scoped variables live for one iteration only, so each case's environment is undone
    // before the next and the fixture's XDG value comes back afterwards.
    ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(DefaultConfigFile(), c.file);
  }
}

TEST_F(ConfigFileTest, TheCommandLineOverridesTheFile) {
  WriteFile(userFile_,
            "# every run\n"
            "dir = \"/srv/云景 pictures\"\n"
            "jobs = 3\n"
            "proxy = 'http://127.0.0.1:3128'\n"
            "continue = true\n"
            "download-archive = \"/srv/saved.sqlite\"\n");
  // With only an address on the command line, every setting comes from the file: the double-quoted
  // directory keeps its space and non-ASCII text, and the single-quoted proxy is read as well.
  const CommandLine fromFile = ParseCommandLine({"a"});
  EXPECT_EQ(fromFile.error, "");
  EXPECT_EQ(fromFile.directory, "/srv/云景 pictures");
  EXPECT_EQ(fromFile.jobs, 3);
  EXPECT_EQ(fromFile.proxy, "http://127.0.0.1:3128");
  EXPECT_TRUE(fromFile.continueExisting);
  EXPECT_EQ(fromFile.downloadArchive, "/srv/saved.sqlite");

  // Options given on the command line win, while keys it leaves out, such as proxy, still come
  // from the file.
  const CommandLine overridden = ParseCommandLine({"-j", "5", "--dir=here", "a"});
  EXPECT_EQ(overridden.error, "");
  EXPECT_EQ(overridden.jobs, 5);
  EXPECT_EQ(overridden.directory, "here");
  EXPECT_EQ(overridden.proxy, "http://127.0.0.1:3128");

  // --no-config skips the file entirely, so the defaults show: one job and an empty directory.
  const CommandLine ignored = ParseCommandLine({"--no-config", "a"});
  EXPECT_EQ(ignored.error, "");
  EXPECT_EQ(ignored.jobs, 1);
  EXPECT_EQ(ignored.directory, "");
  EXPECT_FALSE(ignored.continueExisting);

  const fs::path other = directory_ / "other.toml";
  WriteFile(other, "jobs = 7\nquiet = true\n");
  const CommandLine named = ParseCommandLine({"--config", other.string(), "a"});
  EXPECT_EQ(named.error, "");
  EXPECT_EQ(named.jobs, 7);
  EXPECT_TRUE(named.quiet);
  EXPECT_EQ(named.directory, "");  // the user's own file is not read as well

  // A file named with --config that does not exist is an error naming its path, unlike the default
  // file, whose absence below is no error at all.
  const CommandLine missing = ParseCommandLine({"--config", (directory_ / "none").string(), "a"});
  EXPECT_NE(missing.error.find((directory_ / "none").string()), std::string::npos) << missing.error;

  fs::remove(userFile_);
  EXPECT_EQ(ParseCommandLine({"a"}).error, "");  // no file: nothing to read
}

TEST_F(ConfigFileTest, AMistakeNamesTheFileTheLineAndTheKey) {
  struct Case {
    std::string content;
    std::string piece;  // of the error, after "配置文件 <file> "
  };
  const Case cases[] = {
      {"jobs = 2\n\n# typo below\ndri = \"x\"\n", "第 4 行，dri：没有这个选项"},
      {"dir = \"x\"\njobs = 9\n", "第 2 行，jobs：值无效：应为 1 到 8"},
      {"jobs = \"two\"\n", "第 1 行，jobs：值无效"},
      {"quiet = maybe\n", "第 1 行，quiet：值无效"},
      {"help = true\n", "第 1 行，help：这个选项不能写在配置文件里"},
      {"\ndemo = true\n", "第 2 行，demo：这个选项不能写在配置文件里"},
      {"addresses = \"http://yunjingji.com/a\"\n", "第 1 行，addresses："},
      {"[dir]\nname = 1\n", "第 2 行，dir.name：没有这个选项"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    WriteFile(userFile_, c.content);
    const CommandLine command = ParseCommandLine({"a"});
    // The message must hold "配置文件 ", then the file's path, then the case's piece, all in one run
    // of text.
    EXPECT_NE(command.error.find("配置文件 " + userFile_.string() + " " + c.piece),
              std::string::npos)
        << command.error;
  }

  // The command line's own mistake comes first; help and the version still work.
  WriteFile(userFile_, "dri = 1\n");
  // With both the command line and the file wrong, only the command-line mistake is reported.
  EXPECT_NE(ParseCommandLine({"--bogus", "a"}).error.find("--bogus"), std::string::npos);
  EXPECT_EQ(ParseCommandLine({"--help"}).error, "");
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_EQ(ParseCommandLine({"--no-config", "a"}).error, "");

  test::CapturedStreams streams;
  // Run through the whole program, the broken file ends it with kExitUsage and puts the line and
  // key on the error stream.
  EXPECT_EQ(test::RunYunjing({"http://yunjingji.com/a"}, streams), kExitUsage);
  EXPECT_NE(streams.Err().find("第 1 行，dri"), std::string::npos) << streams.Err();
}

TEST_F(ConfigFileTest, TheWindowTakesItsSaveFolderAndProxy) {
  // With no file yet, both optional fields stay empty.
  EXPECT_FALSE(ReadWindowConfig().directory);
  EXPECT_FALSE(ReadWindowConfig().proxy);
  // The comma inside dir stays part of the path, and the jobs key is no problem for the window.
  WriteFile(userFile_,
            "jobs = 2\ndir = \"/srv/云景, pictures\"\nproxy = \"http://127.0.0.1:3128\"\n");
  const WindowConfig config = ReadWindowConfig();
  EXPECT_EQ(config.directory, fs::path("/srv/云景, pictures"));
  EXPECT_EQ(config.proxy, "http://127.0.0.1:3128");
  EXPECT_EQ(config.problem, "");
  // Rewriting the file without dir leaves the directory empty again; nothing is remembered from
  // the earlier read.
  WriteFile(userFile_, "jobs = 2\n");
  EXPECT_FALSE(ReadWindowConfig().directory);
}

}  // namespace
}  // namespace yj

// The program without a window: arguments, exit status and the files it saves.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/article_page.h"
#include "tests/support/article_site.h"

namespace yj {
namespace {

namespace fs = std::filesystem;

TEST(ParseCommandLine, ReadsOptionsAndRefusesWhatMakesNoSense) {
  // Each case gives the arguments and what parsing should yield; the fields are compared only for
  // cases that expect no error.
  struct Case {
    std::vector<std::string> arguments;
    std::string directory, siteDomain, address;
    bool quiet, demo, error;
  };
  // "--" ends the options, so "-a" is taken as the address; "--demo" needs no address and refuses
  // one.
  const Case cases[] = {
      {{"http://yunjingji.com/a"}, "", "", "http://yunjingji.com/a", false, false, false},
      {{"--dir", "out", "-q", "a"}, "out", "", "a", true, false, false},
      {{"--dir=out", "--site-domain=x.org", "a"}, "out", "x.org", "a", false, false, false},
      {{"--site-domain", "x.org", "--", "-a"}, "", "x.org", "-a", false, false, false},
      {{"--demo", "--dir", "d"}, "d", "", "", false, true, false},
      {{}, "", "", "", false, false, true},           // no address
      {{"a", "b"}, "", "", "a", false, false, true},  // two addresses
      {{"--dir"}, "", "", "", false, false, true},    // option without its value
      {{"--bogus", "a"}, "", "", "", false, false, true},
      {{"--demo", "a"}, "", "", "a", false, true, true},
  };
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    // The first argument is traced to tell the cases apart in a failure report.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    // A non-empty error marks a refused command line; the message is printed if the expectation
    // fails.
    EXPECT_EQ(!command.error.empty(), c.error) << command.error;
    if (c.error) continue;
    EXPECT_EQ(command.directory, c.directory);
    EXPECT_EQ(command.siteDomain, c.siteDomain);
    EXPECT_EQ(command.address, c.address);
    EXPECT_EQ(command.quiet, c.quiet);
    EXPECT_EQ(command.demo, c.demo);
  }
  // Help and version are read without an address; only their flags are checked.
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-V"}).version);
}

class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and the tests apart; the directory is
    // removed before and after each test.
    directory_ = fs::temp_directory_path() /
                 ("yunjing-cli-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  int Run(std::vector<std::string> arguments) {
    // Every run gets a program name, --quiet and this test's directory ahead of the test's own
    // arguments.
    arguments.insert(arguments.begin(), {"yunjing", "--quiet", "--dir", directory_.string()});
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    // argv ends with a null pointer as main's does; argc counts only the real arguments.
    argv.push_back(nullptr);
    // A run that gives no exit status is turned into -1 so the comparison fails.
    return RunCommandLine(static_cast<int>(arguments.size()), argv.data()).value_or(-1);
  }

  fs::path directory_;
  test::ArticleSite site_;
};

TEST_F(CommandLineRun, SavesAnArticleIntoTheGivenDirectory) {
  const std::string picture = test::RandomBytes(20000, 7);
  site_.Serve("/p/1.jpg", picture);
  // The page path holds the default site domain, so the address passes the domain check.
  site_.Serve("/yunjingji.com/a.html",
              test::ArticlePageUtf8("终端", "甲", "乙", {{site_.Url("/p/1.jpg"), "一"}}),
              "text/html; charset=utf-8");
  EXPECT_EQ(Run({site_.Url("/yunjingji.com/a.html")}), kExitAllSaved);
  // The folder is named after the article title and the picture after its number; the saved bytes
  // must equal the served ones.
  std::ifstream in(directory_ / "终端" / "1.jpg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture);
  EXPECT_TRUE(fs::exists(directory_ / "终端" / "终端.txt"));
}

TEST_F(CommandLineRun, ExitStatusTellsWhatWentWrong) {
  site_.Serve("/yunjingji.com/a.html",
              test::ArticlePageUtf8("缺图", "", "", {{site_.Url("/p/missing.jpg"), "一"}}),
              "text/html; charset=utf-8");
  site_.Serve("/yunjingji.com/empty.html", "<html></html>", "text/html");
  // The page links a picture the site does not serve, so the run ends with some pictures failed.
  EXPECT_EQ(Run({site_.Url("/yunjingji.com/a.html")}), kExitSomeFailed);
  // A page with no pictures and an address outside the site domain both end as a bad address.
  EXPECT_EQ(Run({site_.Url("/yunjingji.com/empty.html")}), kExitBadAddress);
  EXPECT_EQ(Run({site_.Url("/elsewhere/a.html")}), kExitBadAddress);
  EXPECT_EQ(Run({"--site-domain", "127.0.0.1", site_.Url("/elsewhere/a.html")}), kExitBadAddress);
  // An unknown option is a usage error.
  EXPECT_EQ(Run({"--nonsense"}), kExitUsage);
}

TEST_F(CommandLineRun, DemoArticleIsSavedWhole) {
  EXPECT_EQ(Run({"--demo"}), kExitAllSaved);
  // The demo article's folder is named after its title, which holds five pictures.
  const fs::path folder = directory_ / "云景集示例：西湖晨光";
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(fs::exists(folder / (std::to_string(i) + ".jpg")));
  EXPECT_TRUE(fs::exists(folder / "云景集示例：西湖晨光.txt"));
}

}  // namespace
}  // namespace yj

// The command line's options for cookies, politeness and sidecars: how they are
// read, and a whole run with them against a local article site.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "cli/options.h"
#include "cli/politeness_options.h"
#include "tests/cli/cli_test_streams.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/file_bytes.h"

namespace yj {
namespace {

namespace fs = std::filesystem;

TEST(PolitenessOptions, AreReadAndAWrongValueNamesTheOption) {
  // With no options: no rate limit (0), two retries, a 15-second timeout, no wait, no random wait,
  // no XMP and no cookie file.
  const CommandLine plain = ParseCommandLine({"a"});
  EXPECT_EQ(plain.limitRate, 0);
  EXPECT_EQ(plain.retries, 2);
  EXPECT_EQ(plain.timeoutSeconds, 15);
  EXPECT_EQ(plain.waitMilliseconds, 0);
  EXPECT_FALSE(plain.randomWait || plain.writeXmp);
  EXPECT_EQ(plain.cookiesFile, "");

  const CommandLine all =
      ParseCommandLine({"--cookies", "c.txt", "--limit-rate", "500k", "--wait", "0.25",
                        "--random-wait", "--retries", "0", "--timeout", "60", "--write-xmp", "a"});
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.cookiesFile, "c.txt");
  // "500k" is read with k as 1024, giving 512000 bytes per second.
  EXPECT_EQ(all.limitRate, 500 * 1024);
  // A wait of "0.25" seconds is stored as 250 milliseconds.
  EXPECT_EQ(all.waitMilliseconds, 250);
  EXPECT_TRUE(all.randomWait && all.writeXmp);
  EXPECT_EQ(all.retries, 0);
  EXPECT_EQ(all.timeoutSeconds, 60);

  // Each wrong value is paired with the option its error must name. They cover a zero or negative
  // rate, exponent notation, 101 retries, a fractional timeout, and --cookies with no value.
  const std::pair<std::vector<std::string>, const char*> wrong[] = {
      {{"--limit-rate", "fast", "a"}, "--limit-rate"},
      {{"--limit-rate", "0", "a"}, "--limit-rate"},
      {{"--limit-rate", "-5k", "a"}, "--limit-rate"},
      {{"--wait", "-1", "a"}, "--wait"},
      {{"--wait", "1e3", "a"}, "--wait"},
      {{"--retries", "-1", "a"}, "--retries"},
      {{"--retries", "101", "a"}, "--retries"},
      {{"--timeout", "0", "a"}, "--timeout"},
      {{"--timeout", "1.5", "a"}, "--timeout"},
      {{"--cookies"}, "--cookies"},
  };
  for (const auto& [arguments, option] : wrong) {
    SCOPED_TRACE(arguments[0]);
    // Only the option's name is looked for in the error, not the rest of its wording.
    const std::string error = ParseCommandLine(arguments).error;
    EXPECT_NE(error.find(option), std::string::npos) << error;
  }
}

TEST(PolitenessOptions, RatesAndSecondsAreReadAsPeopleWriteThem) {
  EXPECT_EQ(ParseRate("300000"), 300000);
  // The units are binary: k is 1024, M or m is 1024², and g is 1024³. So "1.5m" is 1.5 × 1048576 =
  // 1572864.
  EXPECT_EQ(ParseRate("500k"), 512000);
  EXPECT_EQ(ParseRate("2M"), 2 * 1024 * 1024);
  EXPECT_EQ(ParseRate("1.5m"), 1572864);
  EXPECT_EQ(ParseRate("1g"), 1024LL * 1024 * 1024);
  // Refused: an empty string, a unit alone, zero, a value below one byte ("0.5"), two decimal
  // points, an unknown unit, and any space.
  for (const char* bad : {"", "k", "0", "0.5", "1.2.3k", "12x", " 5k", "5 k"}) {
    EXPECT_FALSE(ParseRate(bad)) << bad;
  }
  // ParseSeconds returns milliseconds. Unlike a rate, zero is accepted.
  EXPECT_EQ(ParseSeconds("2"), 2000);
  EXPECT_EQ(ParseSeconds("0.5"), 500);
  EXPECT_EQ(ParseSeconds("0"), 0);
  // "100000" is refused, so seconds have an upper limit somewhere below it.
  for (const char* bad : {"", "-1", "1s", "inf", "nan", "100000"})
    EXPECT_FALSE(ParseSeconds(bad)) << bad;
}

class PolitenessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("yunjing-cli-polite-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  int Run(std::vector<std::string> arguments) {
    // Every run writes under directory_/out and gets fresh captured streams, so Out and Err hold
    // only the latest run.
    arguments.insert(arguments.begin(), {"--dir", (directory_ / "out").string()});
    streams_ = std::make_unique<test::CapturedStreams>();
    return test::RunYunjing(std::move(arguments), *streams_);
  }

  fs::path directory_;
  test::ArticleSite site_;
  std::unique_ptr<test::CapturedStreams> streams_;
};

TEST_F(PolitenessRun, CookiesReachThePageAndPicturesButNeverTheOutput) {
  const std::string picture = test::JpegBytes(5000, 3);
  site_.Serve("/pics/1.jpg", picture);
  // The page lives under /exported-jar, so the path-scoped cookies below give the page one cookie
  // and the picture another.
  site_.Serve("/exported-jar/yunjingji.com/c.html",
              test::ArticlePageUtf8("饼干", "甲", "乙", {{site_.Url("/pics/1.jpg"), "一"}}),
              "text/html; charset=utf-8");
  const fs::path jar = directory_ / "cookies.txt";
  // The Netscape fields are domain, subdomain flag, path, secure flag, expiry, name and value. The
  // third cookie is secure-only, so it must reach neither plain-HTTP request.
  std::ofstream(jar) << "# Netscape HTTP Cookie File\n"
                        "127.0.0.1\tFALSE\t/exported-jar\tFALSE\t0\tpage_login\tSECRET-PAGE-VALUE\n"
                        "127.0.0.1\tFALSE\t/pics\tFALSE\t0\tpic_login\tSECRET-PICTURE-VALUE\n"
                        "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure_login\tSECRET-SECURE-VALUE\n";
  EXPECT_EQ(Run({"--cookies", jar.string(), "--json", "--write-metadata",
                 site_.Url("/exported-jar/yunjingji.com/c.html")}),
            kExitAllSaved)
      << streams_->Err();
  const auto requests = site_.server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Each request carries only the cookie whose path covers it.
  EXPECT_EQ(requests[0].Header("Cookie"), "page_login=SECRET-PAGE-VALUE");
  EXPECT_EQ(requests[1].Header("Cookie"), "pic_login=SECRET-PICTURE-VALUE");
  std::string everything = streams_->Out() + streams_->Err();
  // Both streams and every saved file except pictures (the JSON and metadata output) are searched
  // for any cookie value.
  for (const auto& entry : fs::recursive_directory_iterator(directory_ / "out")) {
    if (entry.is_regular_file() && entry.path().extension() != ".jpg") {
      everything += test::ReadFile(entry.path());
    }
  }
  EXPECT_EQ(everything.find("SECRET"), std::string::npos);

  // A cookie file that cannot be read stops the run before any request.
  EXPECT_EQ(Run({"--cookies", (directory_ / "none.txt").string(),
                 site_.Url("/exported-jar/yunjingji.com/c.html")}),
            kExitUsage);
  EXPECT_NE(streams_->Err().find("none.txt"), std::string::npos) << streams_->Err();
  // The count is still 2: the unreadable cookie file is reported before the page is fetched.
  EXPECT_EQ(site_.server().RequestCount(), 2u);
}

TEST_F(PolitenessRun, RetriesAndSidecarsFollowTheOptions) {
  site_.Serve("/p/1.jpg", test::JpegBytes(5000, 4));
  site_.BreakNext("/p/1.jpg", 10, 100);
  site_.Serve("/p/2.jpg", test::JpegBytes(6000, 5));
  site_.Serve(
      "/yunjingji.com/r.html",
      test::ArticlePageUtf8("重试", "作者 ✍", "乙",
                            {{site_.Url("/p/1.jpg"), "一"}, {site_.Url("/p/2.jpg"), "二 🌄"}}),
      "text/html; charset=utf-8");
  // With --retries 3, the broken picture is requested four times (one try plus three retries).
  // Because it still fails, the run ends with some pictures failed.
  EXPECT_EQ(Run({"--retries", "3", "--write-xmp", site_.Url("/yunjingji.com/r.html")}),
            kExitSomeFailed);
  int tries = 0;
  for (const std::string& target : site_.RequestedTargets()) tries += target == "/p/1.jpg";
  EXPECT_EQ(tries, 4);
  // The failed picture gets no XMP sidecar. The saved one carries its caption, emoji included.
  EXPECT_FALSE(fs::exists(directory_ / "out" / "重试" / "1.jpg.xmp"));
  EXPECT_NE(test::ReadFile(directory_ / "out" / "重试" / "2.jpg.xmp").find("二 🌄"),
            std::string::npos);
}

}  // namespace
}  // namespace yj

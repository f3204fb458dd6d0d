// The program without a window: arguments, exit status, what it prints and the
// files it saves, run in-process against local article sites.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/article_run.h"
#include "demo/demo_site.h"
#include "tests/cli/cli_test_streams.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/file_bytes.h"

namespace yj {
namespace {

using test::ReadFile;
using test::WriteFile;

namespace fs = std::filesystem;

// Each case lists the addresses expected or a piece of the error, which must name the offending
// option.
TEST(ParseCommandLine, ReadsOptionsAndNamesTheOptionThatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> addresses;
    std::string error;  // a piece of the error text; empty: no error
  };
  // "--" ends the options so "-a" is an address; "-i -" and --demo need none, while --demo with an
  // address is refused; jobs of 0 and 9 are out of range; a proxy needs a usable scheme and no
  // spaces, but a bare host:port and socks5h with a user and an IPv6 host pass.
  const Case cases[] = {
      {{"http://yunjingji.com/a"}, {"http://yunjingji.com/a"}, ""},
      {{"a", "b", "--dir", "out"}, {"a", "b"}, ""},
      {{"--site-domain", "x.org", "--", "-a"}, {"-a"}, ""},
      {{"-i", "-"}, {}, ""},
      {{"--demo", "--dir", "d"}, {}, ""},
      {{}, {}, "缺少地址"},
      {{"--dir"}, {}, "--dir"},
      {{"--jobs", "9", "a"}, {}, "--jobs"},
      {{"-j", "0", "a"}, {}, "--jobs"},
      {{"--jobs", "two", "a"}, {}, "--jobs"},
      {{"--bogus", "a"}, {}, "--bogus"},
      {{"--demo", "a"}, {}, "--demo"},
      {{"--proxy", "foo bar", "a"}, {}, "--proxy"},
      {{"--proxy", "ftp://127.0.0.1:21", "a"}, {}, "--proxy"},
      {{"--proxy", "127.0.0.1:3128", "a"}, {"a"}, ""},
      {{"--proxy", "socks5h://user:pw@[::1]:1080", "a"}, {"a"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    const CommandLine command = ParseCommandLine(c.arguments);
    // Error cases only check the message; the addresses then mean nothing.
    if (!c.error.empty()) {
      EXPECT_NE(command.error.find(c.error), std::string::npos) << command.error;
      continue;
    }
    EXPECT_EQ(command.error, "");
    EXPECT_EQ(command.addresses, c.addresses);
  }

  // Short flags, an attached -j3 value and the --dir=out form all parse in one command.
  const CommandLine all =
      ParseCommandLine({"-c", "-j3", "--proxy", "http://127.0.0.1:1", "--no-album",
                        "--write-metadata", "-s", "--json", "-q", "--dir=out", "-i", "list", "a"});
  EXPECT_EQ(all.error, "");
  EXPECT_TRUE(all.continueExisting && all.simulate && all.json && all.quiet && all.writeMetadata);
  EXPECT_FALSE(all.writeAlbum);
  EXPECT_EQ(all.jobs, 3);
  EXPECT_EQ(all.proxy, "http://127.0.0.1:1");
  EXPECT_EQ(all.directory, "out");
  EXPECT_EQ(all.inputFiles, std::vector<std::string>{"list"});
  // -i accumulates every list given, while a repeated --dir keeps the last.
  const CommandLine twice = ParseCommandLine({"-i", "a", "-i", "b", "--dir", "x", "--dir", "y"});
  EXPECT_EQ(twice.error, "");
  EXPECT_EQ(twice.inputFiles, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(twice.directory, "y");
  // Defaults: the album is written, one job, nothing else switched on.
  const CommandLine plain = ParseCommandLine({"a"});
  EXPECT_TRUE(plain.writeAlbum);
  EXPECT_FALSE(plain.continueExisting || plain.writeMetadata || plain.simulate || plain.json);
  EXPECT_EQ(plain.jobs, 1);
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-V"}).version);
}

// Runs the command line in-process against a local site, with a scratch directory per test named
// by process id and test.
class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("yunjing-cli-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Runs `yunjing --dir <temporary directory> arguments...` with `input` as
  // standard input; what it writes lands in out_ and err_.
  int Run(std::vector<std::string> arguments, const std::string& input = {}) {
    // --dir comes first, so a --dir in the arguments would take its place, the last one winning.
    arguments.insert(arguments.begin(), {"--dir", directory_.string()});
    streams_ = std::make_unique<test::CapturedStreams>();
    return test::RunYunjing(std::move(arguments), *streams_, input);
  }
  std::string Out() { return streams_->Out(); }
  std::string Err() { return streams_->Err(); }

  // An article page at `path` whose pictures are `pictures` bytes under /p/.
  std::string ServeArticle(const std::string& path, const std::string& title,
                           const std::vector<std::string>& pictures,
                           const std::vector<std::string>& captions = {}) {
    std::vector<test::ArticlePhoto> photos;
    for (size_t i = 0; i < pictures.size(); ++i) {
      const std::string picturePath = path + "-p/" + std::to_string(i + 1) + ".jpg";
      // Empty bytes leave the picture unserved, a 404, while the page still lists it.
      if (!pictures[i].empty()) site_.Serve(picturePath, pictures[i]);
      // Captions default to 图1, 图2 and so on.
      photos.push_back({site_.Url(picturePath),
                        i < captions.size() ? captions[i] : "图" + std::to_string(i + 1)});
    }
    site_.Serve(path, test::ArticlePageUtf8(title, "甲", "乙", photos), "text/html; charset=utf-8");
    return site_.Url(path);
  }

  // A picture body the transfers take for a JPEG.
  static std::string Jpeg(size_t size, unsigned seed) {
    // Four JPEG start bytes then random ones, so Jpeg(20000, 7) is exactly 20000 bytes.
    return "\xFF\xD8\xFF\xE0" + test::RandomBytes(size - 4, seed);
  }

  fs::path directory_;
  test::ArticleSite site_;
  std::unique_ptr<test::CapturedStreams> streams_;
};

TEST_F(CommandLineRun, SavesAnArticleIntoTheGivenDirectory) {
  const std::string picture = Jpeg(20000, 7);
  const std::string url = ServeArticle("/yunjingji.com/a.html", "终端", {picture});
  EXPECT_EQ(Run({url}), kExitAllSaved) << Err();
  EXPECT_EQ(ReadFile(directory_ / "终端" / "1.jpg"), picture);
  EXPECT_TRUE(fs::exists(directory_ / "终端" / "终端.txt"));
  EXPECT_TRUE(fs::exists(directory_ / "终端" / "index.html"));
  // 20000 bytes / 1024 = 19.53, printed as 19.5 KiB.
  EXPECT_NE(Out().find("  [1/1] 1.jpg  19.5 KiB"), std::string::npos) << Out();
  EXPECT_EQ(Err(), "");
  // No metadata file unless --write-metadata asks for it.
  EXPECT_FALSE(fs::exists(directory_ / "终端" / "终端.json"));

  // The album is left out and the metadata written when asked.
  fs::remove_all(directory_);
  EXPECT_EQ(Run({"--no-album", "--write-metadata", url}), kExitAllSaved) << Err();
  EXPECT_FALSE(fs::exists(directory_ / "终端" / "index.html"));
  EXPECT_NE(ReadFile(directory_ / "终端" / "终端.json").find("\"title\":\"终端\""),
            std::string::npos);
}

TEST_F(CommandLineRun, ExitStatusAndOutputOfEachCommandLine) {
  const std::string good = ServeArticle("/yunjingji.com/good.html", "好", {Jpeg(3000, 1)});
  const std::string broken =
      ServeArticle("/yunjingji.com/broken.html", "缺图", {Jpeg(3000, 2), ""});
  site_.Serve("/yunjingji.com/empty.html", "<html></html>", "text/html");
  const std::string empty = site_.Url("/yunjingji.com/empty.html");
  const std::string elsewhere = site_.Url("/elsewhere/a.html");
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::vector<std::string> outPieces, errPieces;
  };
  // The worst status of several wins: bad address beats some failed. In the standard-input case
  // blank lines and lines starting with # are skipped and spaces and the CR trimmed, so elsewhere
  // never runs and the status is only some failed.
  const Case cases[] = {
      {{good}, "", kExitAllSaved, {"标题：好", "下载完成，共1个图片"}, {}},
      {{broken}, "", kExitSomeFailed, {"失败：HTTP 404"}, {"2.jpg 未能保存：HTTP 404"}},
      {{empty}, "", kExitBadAddress, {}, {"地址无效！"}},
      {{elsewhere}, "", kExitBadAddress, {}, {"地址有误！", "yunjingji.com"}},
      {{"--site-domain", "127.0.0.1", "http://127.0.0.1:1/a"}, "", kExitBadAddress, {}, {}},
      // Several articles: the worst status wins, a line for each at the end.
      {{good, elsewhere, broken},
       "",
       kExitBadAddress,
       {"[1/3] " + good, "[2/3] " + elsewhere, "[3/3] " + broken, "[1/3] 好：已保存 1 个",
        "[2/3] " + elsewhere + "：地址有误！", "[3/3] 缺图：已保存 1 个，已存在 0 个，失败 1 个"},
       {"[3/3] 2.jpg 未能保存"}},
      {{good, broken}, "", kExitSomeFailed, {"[2/2] 缺图"}, {}},
      {{"-s", good, elsewhere}, "", kExitBadAddress, {"[1/2] 好：1 个图片"}, {"地址有误！"}},
      // Addresses from standard input, after those of the arguments.
      {{"-i", "-", good},
       "# articles\n\n  " + broken + "  \r\n#" + elsewhere + "\n",
       kExitSomeFailed,
       {"[1/2] " + good, "[2/2] " + broken},
       {}},
      {{"-i", "-"}, "# nothing\n\n", kExitUsage, {}, {"没有地址"}},
      {{"-i", (fs::temp_directory_path() / "yunjing-no-such-list").string()},
       "",
       kExitUsage,
       {},
       {"无法读取"}},
      {{"--jobs", "9", good}, "", kExitUsage, {}, {"--jobs", "用法"}},
      {{"--proxy", "foo bar", good}, "", kExitUsage, {}, {"--proxy", "用法"}},
      {{"--nonsense"}, "", kExitUsage, {}, {"--nonsense"}},
      {{"--help"}, "", kExitAllSaved, {"用法", "--input-file", "退出状态"}, {}},
      {{"--version"}, "", kExitAllSaved, {"yunjing "}, {}},
      {{"-q", broken}, "", kExitSomeFailed, {}, {"2.jpg 未能保存"}},
  };
  for (const Case& c : cases) {
    // The trace names a case by its first one or two arguments.
    SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    EXPECT_EQ(Run(c.arguments, c.input), c.status) << Out() << Err();
    const std::string out = Out();
    const std::string err = Err();
    for (const std::string& piece : c.outPieces) {
      EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nin:\n" << out;
    }
    for (const std::string& piece : c.errPieces) {
      EXPECT_NE(err.find(piece), std::string::npos) << piece << "\nin:\n" << err;
    }
    // With -q nothing at all reaches standard output; failures still go to standard error.
    if (c.arguments.front() == "-q") {
      EXPECT_EQ(out, "");
    }
  }
}

TEST_F(CommandLineRun, ContinueKeepsCompletePicturesAndResumesPartialOnes) {
  const std::vector<std::string> pictures = {Jpeg(5000, 1), Jpeg(6000, 2), Jpeg(7000, 3)};
  const std::string url = ServeArticle("/yunjingji.com/c.html", "续", pictures);
  const fs::path folder = directory_ / "续";
  fs::create_directories(folder);
  // Picture 1 is there at its full size (other bytes: a download would show);
  // picture 2 broke off after 2500 bytes.
  const std::string local = Jpeg(5000, 99);
  WriteFile(folder / "1.jpg", local);
  // A partial download of 2500 bytes, left in its .tmp file.
  WriteFile(folder / "2.jpg.tmp", pictures[1].substr(0, 2500));

  EXPECT_EQ(Run({"-c", url}), kExitAllSaved) << Out() << Err();
  EXPECT_NE(Out().find("  [1/3] 1.jpg  已存在"), std::string::npos) << Out();
  EXPECT_EQ(ReadFile(folder / "1.jpg"), local);
  EXPECT_EQ(ReadFile(folder / "2.jpg"), pictures[1]);
  EXPECT_EQ(ReadFile(folder / "3.jpg"), pictures[2]);
  bool resumed = false;
  for (const test::RecordedRequest& request : site_.server().Requests()) {
    // The resumed request asks for the rest from byte 2500 on.
    if (request.target.ends_with("/2.jpg") && request.Header("Range") == "bytes=2500-") {
      resumed = true;
    }
    // The complete picture is never asked for, not even in part.
    if (request.target.ends_with("/1.jpg")) {
      EXPECT_FALSE(request.HasHeader("Range"));
    }
  }
  EXPECT_TRUE(resumed) << "no request resumed picture 2 at byte 2500";

  // Without --continue the picture is fetched again.
  EXPECT_EQ(Run({url}), kExitAllSaved);
  // Without -c the local copy is replaced by the served bytes.
  EXPECT_EQ(ReadFile(folder / "1.jpg"), pictures[0]);
}

TEST_F(CommandLineRun, SimulateShowsTheArticleAndWritesNothing) {
  // The second picture is missing, yet the simulation succeeds because no picture is fetched; the
  // <br> in the first caption prints as a space.
  const std::string url =
      ServeArticle("/yunjingji.com/s.html", "模拟", {Jpeg(3000, 1), ""}, {"第一<br>张", "第二张"});
  EXPECT_EQ(Run({"--simulate", url}), kExitAllSaved) << Err();
  EXPECT_FALSE(fs::exists(directory_));
  const std::string out = Out();
  for (const std::string piece :
       {"标题：模拟", "作者：甲", "音乐：乙", "  1  第一 张", "/yunjingji.com/s.html-p/1.jpg",
        "  2  第二张", "/yunjingji.com/s.html-p/2.jpg"}) {
    EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nin:\n" << out;
  }
  for (const test::RecordedRequest& request : site_.server().Requests()) {
    EXPECT_FALSE(request.target.ends_with(".jpg")) << request.target;
  }

  // An article with no pictures is a bad address even in a simulation, as is a path without the
  // site.
  const std::string title = ServeArticle("/yunjingji.com/t.html", "只有标题", {});
  EXPECT_EQ(Run({"-s", title}), kExitBadAddress);
  EXPECT_EQ(Run({"-s", site_.Url("/elsewhere")}), kExitBadAddress);
  // No run of the simulation created the output directory.
  EXPECT_FALSE(fs::exists(directory_));
}

// Parses `json` with Python and prints the fields a script would use, one a line.
std::string ReadBackWithPython(const std::string& jsonLines, const fs::path& scratch) {
  WriteFile(scratch / "out.json", jsonLines);
  const std::string script =
      "import json,sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    a = json.loads(line)\n"
      "    print(a['page'], a['title'], a['author'], a['music'], a.get('failure', '-'))\n"
      "    for p in a['pictures']:\n"
      "        print(p['number'], p['caption'], p['address'].rsplit('/', 1)[-1], p['bytes'],\n"
      "              p['result'])\n";
  WriteFile(scratch / "read.py", script);
  const std::string command = "python3 " + (scratch / "read.py").string() + " " +
                              (scratch / "out.json").string() + " > " +
                              (scratch / "parsed.txt").string() + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return "python3 failed: " + ReadFile(scratch / "parsed.txt");
  return ReadFile(scratch / "parsed.txt");
}

// With --json standard output holds only JSON lines; the human account moves to standard error.
// Emoji must survive. For the refused address Python prints the page, three empty fields and the
// failure, hence four spaces in a row; simulated pictures show 0 bytes and waiting.
TEST_F(CommandLineRun, JsonIsPureAndKeepsWhatGbkCannotHold) {
  const std::string url = ServeArticle("/yunjingji.com/j.html", "日出 🌅", {Jpeg(3000, 1), ""},
                                       {"晨光 🌄 \"引号\"", "缺"});
  const std::string refused = site_.Url("/elsewhere");
  const fs::path scratch = fs::temp_directory_path() / ("yunjing-json-" + std::to_string(getpid()));
  fs::create_directories(scratch);

  // The refused address makes the whole run a bad address.
  EXPECT_EQ(Run({"--json", url, refused}), kExitBadAddress);
  const std::string saved = Out();
  EXPECT_NE(Err().find("标题：日出"), std::string::npos);  // the account went to standard error
  EXPECT_EQ(Run({"--json", "--simulate", url}), kExitAllSaved);
  const std::string simulated = Out();

  // One Python for both runs: it starts slowly.
  EXPECT_EQ(ReadBackWithPython(saved + simulated, scratch),
            url + " 日出 🌅 甲 乙 -\n1 晨光 🌄 \"引号\" 1.jpg 3000 saved\n2 缺 2.jpg 0 failed\n" +
                refused + "    地址有误！地址中没有站点域名 yunjingji.com\n" + url +
                " 日出 🌅 甲 乙 -\n1 晨光 🌄 \"引号\" 1.jpg 0 waiting\n2 缺 2.jpg 0 waiting\n")
      << saved << simulated;
  fs::remove_all(scratch);
}

// The title and captions carry escape sequences, a bell and two multi-byte control characters; the
// title's printable part must show while none of those bytes reach either stream.
TEST_F(CommandLineRun, ControlCharactersOfAPageNeverReachTheOutput) {
  const std::string url = ServeArticle("/yunjingji.com/e.html",
                                       "红\x1b]0;title\x07\xE2\x80\xAE"
                                       "bad\xC2\x9B"
                                       "2J",
                                       {Jpeg(3000, 1), ""}, {"\x1b[31mred", "\x1b[1A"});
  // Checked for a single save, a simulation and a two-article run with its summary lines.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{url}, {"-s", url}, {url, url}}) {
    Run(arguments);
    const std::string all = Out() + Err();
    EXPECT_NE(all.find("红"), std::string::npos) << all;
    for (const std::string forbidden : {"\x1b", "\x07", "\xE2\x80\xAE", "\xC2\x9B"}) {
      EXPECT_EQ(all.find(forbidden), std::string::npos) << all;
    }
  }
}

TEST_F(CommandLineRun, AnOutputDirectoryThatCannotBeUsedIsRefusedWithItsReason) {
  // A regular file where the output directory needs a parent makes the directory impossible to
  // create; the run stops before any request.
  fs::create_directories(directory_);
  WriteFile(directory_ / "file", "x");
  const std::string url = ServeArticle("/yunjingji.com/d.html", "目录", {Jpeg(3000, 1)});
  test::CapturedStreams streams;
  EXPECT_EQ(test::RunYunjing({"--dir", (directory_ / "file" / "sub").string(), url}, streams),
            kExitBadAddress);
  EXPECT_NE(streams.Err().find("无法使用目录"), std::string::npos) << streams.Err();
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(CommandLineRun, AnAlbumThatCannotBeWrittenFailsTheRunOnStandardErrorEvenQuiet) {
  const std::string url = ServeArticle("/yunjingji.com/w.html", "相册", {Jpeg(3000, 3)});
  // A directory stands where index.html must be written, so the album fails.
  fs::create_directories(directory_ / "相册" / "index.html" / "in-the-way");
  // Even quiet, the failure sets some-failed and names the file on standard error.
  EXPECT_EQ(Run({"-q", "--write-metadata", url}), kExitSomeFailed);
  EXPECT_EQ(Out(), "");
  EXPECT_NE(Err().find("无法写入 " + (directory_ / "相册" / "index.html").string()),
            std::string::npos)
      << Err();
  // The pictures and the other files are there all the same.
  EXPECT_TRUE(fs::exists(directory_ / "相册" / "1.jpg"));
  EXPECT_TRUE(fs::exists(directory_ / "相册" / "相册.json"));
}

TEST_F(CommandLineRun, AProxyThatCannotBeReachedIsNamed) {
  // The port of a site that is destroyed right after; the proxy address then points at a port
  // whose server is gone.
  uint16_t closedPort = 0;
  {
    test::ArticleSite gone;
    closedPort = gone.server().port();
  }
  const std::string proxy = "http://127.0.0.1:" + std::to_string(closedPort);
  const std::string url = ServeArticle("/yunjingji.com/n.html", "代理", {Jpeg(3000, 3)});
  EXPECT_EQ(Run({"-q", "--proxy", proxy, url}), kExitBadAddress);
  EXPECT_NE(Err().find("代理服务器 " + proxy + "：连接被拒绝"), std::string::npos) << Err();
  // The site is never reached when the proxy cannot be.
  EXPECT_EQ(site_.server().RequestCount(), 0u);
}

TEST_F(CommandLineRun, SeveralJobsSaveEveryPictureUnderItsNumber) {
  std::vector<std::string> pictures;
  // Six pictures of different sizes (4000 to 4500 bytes), so a picture saved under another's
  // number would not match.
  for (unsigned i = 0; i < 6; ++i) pictures.push_back(Jpeg(4000 + 100 * i, i));
  const std::string url = ServeArticle("/yunjingji.com/m.html", "并行", pictures);
  EXPECT_EQ(Run({"--jobs", "3", url}), kExitAllSaved) << Err();
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(ReadFile(directory_ / "并行" / (std::to_string(i + 1) + ".jpg")), pictures[i]);
  }
}

// The proxy serves by the full address the client asks it for; the page and the picture both come
// through it, and the article's own server sees nothing.
TEST_F(CommandLineRun, ProxyCarriesThePageAndThePictures) {
  // The article's own server knows nothing; the proxy answers for it.
  const std::string picture = Jpeg(3000, 5);
  const std::string page = site_.Url("/yunjingji.com/x.html");
  const std::string pictureUrl = site_.Url("/x/1.jpg");
  test::ArticleSite proxy;
  proxy.Serve(pictureUrl, picture);
  proxy.Serve(page, test::ArticlePageUtf8("代理", "甲", "乙", {{pictureUrl, "一"}}),
              "text/html; charset=utf-8");
  EXPECT_EQ(Run({"--proxy", proxy.Url(""), page}), kExitAllSaved) << Err();
  EXPECT_EQ(ReadFile(directory_ / "代理" / "1.jpg"), picture);
  EXPECT_EQ(site_.server().RequestCount(), 0u);
  EXPECT_GE(proxy.server().RequestCount(), 2u);
}

// On a terminal the picture in flight is drawn while its bytes arrive and the
// line is cleared when it is done.
TEST(SaveArticle, DrawsTheProgressOfAPictureWhileItArrives) {
  const std::string picture = "\xFF\xD8\xFF\xE0" + test::RandomBytes(40000, 3);
  std::unique_ptr<test::LoopbackServer> server;
  server = std::make_unique<test::LoopbackServer>([&](const test::RecordedRequest& request) {
    if (request.target == "/yunjingji.com/a.html") {
      return test::Reply::Http(
          200, test::ArticlePageUtf8("慢", "甲", "乙", {{server->Url("/1.jpg"), "一"}}),
          {"Content-Type: text/html; charset=utf-8"});
    }
    // The head and half the body, a pause, then the rest.
    test::Reply reply = test::Reply::Http(200, picture, {"Content-Type: image/jpeg"});
    const std::string whole = reply.pieces.at(0).bytes;
    // whole holds the headers and the body; the cut leaves the last 20002 of the 40004 body bytes
    // for after a 600 ms pause.
    const size_t half = whole.size() - picture.size() / 2;
    reply.pieces = {{whole.substr(0, half)}, {whole.substr(half), std::chrono::milliseconds(600)}};
    return reply;
  });
  const fs::path directory =
      fs::temp_directory_path() / ("yunjing-progress-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  test::CapturedStreams streams;
  ArticleSettings settings;
  settings.directory = directory;
  // An interactive view 60 columns wide draws progress in place.
  settings.interactive = true;
  settings.columns = 60;
  settings.out = streams.out();
  settings.err = streams.err();
  const ArticleOutcome outcome = SaveArticle(server->Url("/yunjingji.com/a.html"), settings);
  EXPECT_EQ(outcome.status, kExitAllSaved) << streams.Err();
  EXPECT_EQ(outcome.saved, 1);
  const std::string out = streams.Out();
  // Mid-transfer, 20002/1024 = 19.5 KiB of 40004/1024 = 39.1 KiB, redrawn after a carriage return.
  EXPECT_NE(out.find("\r  [1/1] 1.jpg  19.5 KiB / 39.1 KiB"), std::string::npos) << out;
  // When done, the line is cleared with ESC[K and the final size written.
  EXPECT_NE(out.find("\r\033[K  [1/1] 1.jpg  39.1 KiB"), std::string::npos) << out;
  fs::remove_all(directory);
}

TEST_F(CommandLineRun, DemoArticleIsSavedWholeAndResumed) {
  // A first run that was cut short left half of picture 3.
  DemoSite reference;
  ASSERT_TRUE(reference.IsRunning());
  const std::vector<std::string> pictures = reference.PictureBytes();
  reference.Stop();
  const fs::path folder = directory_ / kDemoTitle;
  fs::create_directories(folder);
  // Half of picture 3 in its .tmp file, as an interrupted run would leave it.
  WriteFile(folder / "3.jpg.tmp", pictures[2].substr(0, pictures[2].size() / 2));

  EXPECT_EQ(Run({"--demo"}), kExitAllSaved) << Err();
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(ReadFile(folder / (std::to_string(i + 1) + ".jpg")), pictures[i]) << i + 1;
  }
  // The finished picture takes the place of its .tmp file.
  EXPECT_FALSE(fs::exists(folder / "3.jpg.tmp"));
  EXPECT_TRUE(fs::exists(folder / (std::string(kDemoTitle) + ".txt")));
  // The run prints the address of the demo site it started.
  EXPECT_NE(Out().find("示例文章：http://127.0.0.1:"), std::string::npos);
  EXPECT_NE(Out().find("5.jpg"), std::string::npos);  // the listing of the folder
}

}  // namespace
}  // namespace yj

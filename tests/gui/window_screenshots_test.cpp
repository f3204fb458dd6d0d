// The pictures of the window in the README, made from a real run against a
// loopback copy of the sample article. Not a check, so not run with the others:
//
//   YUNJING_SCREENSHOTS=docs build/tests/app_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*Screenshots*'
//
// writes window-queue.png (an article arriving, two waiting), window-maximised.png
// and, for the album pictures, leaves the saved article in <dir>/album-source.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "demo/demo_site.h"
#include "gui/main_window.h"
#include "gui/qt_window_port.h"
#include "gui/window_status.h"
#include "tests/gui/qt_application.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"

namespace yj {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWaitMs = 60000;

TEST(WindowScreenshots, DISABLED_RunWithTwoArticlesWaitingAndMaximised) {
  const QString out = qEnvironmentVariable("YUNJING_SCREENSHOTS");
  if (out.isEmpty()) GTEST_SKIP() << "YUNJING_SCREENSHOTS names the folder for the pictures";
  const fs::path folder = fs::absolute(out.toStdString());
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  QApplication::setFont(font);

  // The sample article's pictures and captions, the third one slow to arrive.
  const DemoSite demo;
  ASSERT_TRUE(demo.IsRunning());
  test::ArticleSite site;
  std::vector<test::ArticlePhoto> photos;
  const std::vector<std::string> pictures = demo.PictureBytes();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string path = "/photos/" + std::to_string(i + 1) + ".jpg";
    site.Serve(path, pictures[i]);
    photos.push_back({site.Url(path), kDemoCaptions[i]});
  }
  photos.push_back({site.Url("/photos/gone.jpg"), "曲院风荷（原图已删除）"});  // a 404
  site.Pace("/photos/3.jpg", 100ms, 30);
  site.Serve("/yunjingji.com/article/demo.html",
             test::ArticlePageUtf8(kDemoTitle, kDemoAuthor, kDemoMusic, photos),
             "text/html; charset=utf-8");

  const fs::path saved = folder / "album-source";
  fs::remove_all(saved);
  fs::create_directories(saved);
  auto state = std::make_shared<ProgramState>();
  state->baseDirectory = saved;
  MainWindow window(state);
  window.SetDesktopNotifier([](const QString&, const QString&) {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto confirm = [&](const QString& address) {
    window.AddressBox()->setText(address);
    QTest::keyClick(window.AddressBox(), Qt::Key_Return);
  };
  confirm(QString::fromStdString(site.Url("/yunjingji.com/article/demo.html")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.StatusPart()->text() == QStringLiteral("正在下载第3个图片"); }, kWaitMs));
  confirm(QStringLiteral("https://www.yunjingji.com/article/20481.html"));
  confirm(QStringLiteral("https://www.yunjingji.com/article/20517.html"));
  window.AddressBox()->setText(QStringLiteral("https://www.yunjingji.com/article/20517.html"));
  QTest::qWait(400);  // the progress bar's next redraw
  ASSERT_TRUE(window.grab().save(QString::fromStdString((folder / "window-queue.png").string())));

  window.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, kWaitMs));
  QTest::qWait(200);
  ASSERT_TRUE(
      window.grab().save(QString::fromStdString((folder / "window-maximised.png").string())));

  // The queued addresses are not reachable: clear them and let the sample finish.
  window.ClearQueue();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state->busy.load(); }, kWaitMs));
}

}  // namespace
}  // namespace yj

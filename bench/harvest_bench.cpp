// A whole article, page and pictures, saved through the harvest and the queue
// from a local site: how long a run of many small pictures takes end to end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "cli/loop_front_end.h"
#include "harvest/harvest.h"
#include "tests/support/article_page.h"
#include "tests/support/article_site.h"
#include "tests/support/recording_view.h"
#include "text/codepage.h"

namespace {

namespace fs = std::filesystem;

void BM_HarvestSmallPictures(benchmark::State& run) {
  const int pictures = static_cast<int>(run.range(0));
  const int jobs = static_cast<int>(run.range(1));
  yj::test::ArticleSite site;
  std::vector<yj::test::ArticlePhoto> photos;
  for (int i = 1; i <= pictures; ++i) {
    const std::string path = "/p/" + std::to_string(i) + ".jpg";
    site.Serve(path, yj::test::JpegBytes(4096, static_cast<unsigned>(i)));
    photos.push_back({site.Url(path), "caption " + std::to_string(i)});
  }
  site.Serve("/yunjingji.com/a.html", yj::test::ArticlePageUtf8("bench", "a", "m", photos),
             "text/html; charset=utf-8");
  const fs::path directory =
      fs::temp_directory_path() / ("yunjing-bench-" + std::to_string(getpid()));

  for (auto _ : run) {
    run.PauseTiming();
    fs::remove_all(directory);
    fs::create_directories(directory);
    auto state = std::make_shared<yj::ProgramState>();
    state->baseDirectory = directory;
    state->jobs = jobs;
    auto view = std::make_shared<yj::test::RecordingView>(site.Url("/yunjingji.com/a.html"));
    run.ResumeTiming();

    yj::LoopFrontEnd front(state, view);
    front.RunOnUiThread([&] { yj::RequestStart(state, front.port()); });
    if (!front.WaitForRunsEnded(1, std::chrono::seconds(60)))
      run.SkipWithError("the run did not end");
  }
  fs::remove_all(directory);
  run.counters["pictures"] = pictures;
  run.counters["jobs"] = jobs;
}

// One job is the window's queue; four, the command line's --jobs 4.
BENCHMARK(BM_HarvestSmallPictures)
    ->Args({100, 1})
    ->Args({100, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

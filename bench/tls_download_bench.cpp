// One 256 MiB picture over HTTPS from a local TLS server into a file: through
// CurlPictureTransfer (partial file, counters, image check, rename) and
// through libcurl's own easy transfer writing straight to a file, in the same
// run. The server sends the picture's first bytes and then filler until the
// client has read the announced length, so it holds no copy of the picture;
// the peak resident size of the whole run shows that the transfer's memory
// stays flat whatever the picture's size.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "net/web/fetch_picture.h"
#include "net/web/picture_transfer.h"
#include "tests/support/loopback_server.h"

namespace {

constexpr int64_t kPictureBytes = 256LL << 20;

struct Site {
  std::filesystem::path dir;
  yj::test::TlsIdentity identity;
  std::unique_ptr<yj::test::LoopbackServer> server;

  Site() {
    dir = std::filesystem::temp_directory_path() / ("yj_tls_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    identity = yj::test::MakeSelfSignedIdentity(dir.string());
    server = std::make_unique<yj::test::LoopbackServer>(
        [](const yj::test::RecordedRequest&) {
          yj::test::Reply reply = yj::test::Reply::Bytes(
              "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
              std::to_string(kPictureBytes) + "\r\n\r\n\xFF\xD8\xFF\xE0");
          reply.endless = true;  // filler until the client has its length and goes
          return reply;
        },
        identity);
  }
  ~Site() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
};

Site& TheSite() {
  static Site site;
  return site;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Report(benchmark::State& state, int64_t bytes) {
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
}

void BM_CurlPictureTransfer(benchmark::State& state) {
  Site& site = TheSite();
  yj::NetworkSettings settings;
  settings.caFile = site.identity.certificatePemPath;
  auto session = yj::MakePictureSession(settings);
  const auto target = site.dir / "1.jpg";
  for (auto _ : state) {
    yj::PictureRequest request;
    request.address = site.server->Url("/big.jpg");
    request.target = target;
    yj::DownloadProgress progress;
    const yj::DownloadOutcome outcome = yj::CurlPictureTransfer(*session, request, progress);
    if (!outcome.ok() || outcome.bytes != kPictureBytes) {
      state.SkipWithError("the transfer failed");
      break;
    }
    std::filesystem::remove(target);
  }
  Report(state, kPictureBytes);
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

void BM_LibcurlEasyToFile(benchmark::State& state) {
  Site& site = TheSite();
  const auto target = site.dir / "plain.jpg";
  const std::string url = site.server->Url("/big.jpg");
  for (auto _ : state) {
    FILE* file = std::fopen(target.c_str(), "wb");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, site.identity.certificatePemPath.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    std::fclose(file);
    if (code != CURLE_OK) {
      state.SkipWithError("libcurl failed");
      break;
    }
    std::filesystem::remove(target);
  }
  Report(state, kPictureBytes);
}

BENCHMARK(BM_CurlPictureTransfer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_LibcurlEasyToFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

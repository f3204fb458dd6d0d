// How closely --limit-rate holds: ten seconds' worth of picture bytes at the
// limit from local servers, through the socket download, through libcurl over
// HTTPS, and through both at once sharing the one budget. Prints the measured
// rate and its distance from the limit for each.
//
//   rate_limit_bench [bytes-per-second]    (default 512000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/download/rate_limit.h"
#include "net/web/fetch_picture.h"
#include "tests/support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using yj::test::LoopbackServer;
using yj::test::RecordedRequest;
using yj::test::Reply;

// Each case sends the limit times this many bytes, so a limit that holds makes every case take
// about ten seconds.
constexpr double kSeconds = 10;

std::string Picture(size_t size) {
  std::string bytes(size, '\0');
  // The first four bytes are then overwritten with the bytes a JPEG file starts with, so the data
  // starts as a JPEG file does.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
  return bytes;
}

struct Fetch {
  std::string url;
  fs::path target;
};

// Runs the fetches side by side through one session; the seconds they took together.
double Run(const yj::NetworkSettings& settings, const std::vector<Fetch>& fetches) {
  // One session serves all fetches of a case, so side-by-side fetches draw on the one rate limit
  // in `settings`.
  auto session = yj::MakePictureSession(settings);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (const Fetch& fetch : fetches) {
    // The fetch is copied into the thread; the session is taken by reference, which holds because
    // every thread is joined before Run returns.
    threads.emplace_back([&session, fetch] {
      yj::TcpSocket socket;
      yj::DownloadProgress progress;
      yj::PictureRequest request;
      request.address = fetch.url;
      request.target = fetch.target;
      const yj::DownloadOutcome outcome = yj::FetchPicture(*session, socket, request, progress);
      if (!outcome.ok()) {
        std::fprintf(stderr, "%s failed: %s\n", fetch.url.c_str(), outcome.reason.c_str());
        // Any failed fetch ends the whole program, since a rate measured over a failed transfer
        // would mean nothing.
        std::exit(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t rate = argc > 1 ? std::atoll(argv[1]) : 512000;
  const fs::path dir = fs::temp_directory_path() / ("yj-rate-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // At the default 512000 bytes/s this gives 5,120,000 bytes for the whole picture and 2,560,000
  // for the half.
  const auto total = static_cast<size_t>(static_cast<double>(rate) * kSeconds);
  const std::string whole = Picture(total);
  const std::string half = Picture(total / 2);
  // Any target but "/half.jpg" gets the whole picture.
  const auto serve = [&](const RecordedRequest& request) {
    return Reply::Http(200, request.target == "/half.jpg" ? half : whole);
  };
  // The HTTPS server uses a self-signed certificate; each case's settings name its PEM file as
  // caFile so libcurl accepts it.
  const yj::test::TlsIdentity identity = yj::test::MakeSelfSignedIdentity(dir.string());
  LoopbackServer plain(serve);
  LoopbackServer secure(serve, identity);

  struct Case {
    const char* name;
    std::vector<Fetch> fetches;
    size_t bytes;
  };
  // The third case fetches two halves at once, the same total as one whole, so a shared budget
  // that holds should also take about ten seconds.
  const Case cases[] = {
      {"socket download", {{plain.Url("/whole.jpg"), dir / "1.jpg"}}, whole.size()},
      {"libcurl over HTTPS", {{secure.Url("/whole.jpg"), dir / "2.jpg"}}, whole.size()},
      {"both at once",
       {{plain.Url("/half.jpg"), dir / "3.jpg"}, {secure.Url("/half.jpg"), dir / "4.jpg"}},
       2 * half.size()},
  };
  std::printf("limit %lld bytes/s, %.0f s of bytes per case\n", static_cast<long long>(rate),
              kSeconds);
  for (const Case& c : cases) {
    yj::NetworkSettings settings;
    settings.caFile = identity.certificatePemPath;
    // Each case gets a fresh RateLimit, so one case's spending never carries over into the next.
    settings.rateLimit = std::make_shared<yj::RateLimit>(rate);
    const double seconds = Run(settings, c.fetches);
    // For example, 5,120,000 bytes in 10.24 s is 500,000 bytes/s, which prints as -2.3 % of a
    // 512000 limit.
    const double measured = static_cast<double>(c.bytes) / seconds;
    std::printf("%-20s %9zu bytes in %6.2f s = %9.0f bytes/s (%+5.1f %% of the limit)\n", c.name,
                c.bytes, seconds, measured,
                100.0 * (measured - static_cast<double>(rate)) / static_cast<double>(rate));
  }
  fs::remove_all(dir);
  return 0;
}

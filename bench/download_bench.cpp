// Streams a 256 MiB resource from a local server into a file, once through
// HttpDownload and once through libcurl's easy interface, and reports MB/s for
// both. The server sends one prebuilt 1 MiB chunk over and over, so neither side
// holds the whole resource in memory.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/socket/http_download.h"

namespace {

// One chunk is 1,048,576 bytes, so the resource is 256 of them: 268,435,456 bytes.
constexpr size_t kChunkBytes = 1 << 20;
constexpr size_t kResourceBytes = 256 * kChunkBytes;

// MSG_NOSIGNAL makes a peer that closed early show as an error return rather than SIGPIPE. A send
// of 0 bytes also counts as failure, so the loop cannot spin.
bool SendAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Serves one request per connection, one connection at a time: the header, then
// the chunk repeated up to the announced length; then waits for the client to
// close so that no unread request byte turns the close into a reset.
class ChunkServer {
 public:
  // The chunk is a fixed byte pattern built once, so every iteration sends the same bytes.
  ChunkServer() : chunk_(kChunkBytes, '\0') {
    for (size_t i = 0; i < chunk_.size(); ++i) chunk_[i] = static_cast<char>((i * 131) & 0xFF);
    header_ = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
              std::to_string(kResourceBytes) + "\r\n\r\n";
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port is left at zero, so the kernel picks a free port; getsockname then reads back which
    // one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("bench server");
      // Without a server neither benchmark can run, so the process ends here.
      std::exit(1);
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~ChunkServer() {
    // This makes the blocked accept4 fail; Run returns on any error other than EINTR or
    // ECONNABORTED, so join can finish.
    shutdown(listener_, SHUT_RDWR);  // wakes accept()
    thread_.join();
    close(listener_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }

 private:
  void Run() {
    for (;;) {
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      Serve(fd);
      close(fd);
    }
  }

  void Serve(int fd) {
    std::string request;
    char buffer[4096];
    // The request is read only as far as the blank line that ends its header; its contents are
    // never looked at.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
    if (!SendAll(fd, header_.data(), header_.size())) return;
    for (size_t sent = 0; sent < kResourceBytes; sent += kChunkBytes) {
      if (!SendAll(fd, chunk_.data(), chunk_.size())) return;
    }
    // After the last chunk, the write side is shut down and the rest is drained until the client
    // closes, as the class comment explains.
    shutdown(fd, SHUT_WR);
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  }

  std::string chunk_;
  std::string header_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// Built on first use and shared by both benchmarks; its destructor runs at program exit.
ChunkServer& Server() {
  static ChunkServer server;
  return server;
}

// An unset or empty TMPDIR falls back to /tmp.
std::string TargetPath(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + name;
}

void ReportRate(benchmark::State& state) {
  // Each iteration moves the whole resource. As a worked example, 10 iterations are 2,684,354,560
  // bytes, or 2684.35 MB; kIsRate divides that by the elapsed seconds, so 5 s gives about 536.9
  // MB/s.
  const double bytes = static_cast<double>(state.iterations()) * kResourceBytes;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_HttpDownloadToFile(benchmark::State& state) {
  const std::string url = Server().Url();
  const std::string target = TargetPath("yj-download-bench.bin");
  // One socket object and one request serve all iterations; only the progress is new each time.
  yj::TcpSocket socket;
  yj::PictureRequest request;
  request.address = url;
  request.target = target;
  request.checkImage = false;  // the resource is filler bytes, not a picture
  for (auto _ : state) {
    yj::DownloadProgress progress;
    const yj::DownloadOutcome outcome = yj::HttpDownload(socket, request, progress);
    // A download counts only when it succeeded and received exactly the announced length.
    if (!outcome.ok() || progress.bytesReceived.load() != static_cast<int64_t>(kResourceBytes)) {
      state.SkipWithError("download failed");
      break;
    }
    // Deleting the file is kept out of the timing, so the next iteration starts with no target
    // file and deletion cost is not measured.
    state.PauseTiming();
    std::remove(target.c_str());
    state.ResumeTiming();
  }
  ReportRate(state);
}

size_t WriteToFile(char* bytes, size_t size, size_t count, void* file) {
  return std::fwrite(bytes, size, count, static_cast<FILE*>(file));
}

void BM_CurlToFile(benchmark::State& state) {
  const std::string url = Server().Url();
  const std::string target = TargetPath("yj-curl-bench.bin");
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  // The server closes after each response, so curl is made to open a new connection every time, as
  // the other benchmark does.
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  for (auto _ : state) {
    FILE* file = std::fopen(target.c_str(), "wb");
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode code = curl_easy_perform(curl);
    std::fclose(file);
    curl_off_t size = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size);
    // A short transfer is an error here too, even when curl reports CURLE_OK.
    if (code != CURLE_OK || static_cast<size_t>(size) != kResourceBytes) {
      state.SkipWithError("curl transfer failed");
      break;
    }
    state.PauseTiming();
    std::remove(target.c_str());
    state.ResumeTiming();
  }
  curl_easy_cleanup(curl);
  ReportRate(state);
}

// Wall-clock time is used because the server's work happens on its own thread.
BENCHMARK(BM_HttpDownloadToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Global curl setup comes before any easy handle is made and is undone only after all benchmarks
  // end.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}

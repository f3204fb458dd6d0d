// A local article site for end-to-end tests: one page and its pictures served by
// the loopback server, with byte ranges honoured like a real picture server.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

namespace yj::test {

inline std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Random bytes that start like a JPEG file, so the transfers take them for a picture.
inline std::string JpegBytes(size_t size, unsigned seed) {
  std::string bytes = RandomBytes(size, seed);
  const char head[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
  bytes.replace(0, std::min(bytes.size(), sizeof head - 1), head,
                std::min(bytes.size(), sizeof head - 1));
  return bytes;
}

class ArticleSite {
 public:
  ArticleSite() : server_([this](const RecordedRequest& request) { return Answer(request); }) {}

  // Paths are served exactly; anything else is a 404.
  void Serve(const std::string& path, std::string body, std::string contentType = "image/jpeg") {
    std::lock_guard lock(mutex_);
    resources_[path] = {std::move(body), std::move(contentType)};
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    resources_.erase(path);
  }
  // The next `count` requests for `path` break off after `bytes` body bytes.
  void BreakNext(const std::string& path, int count, size_t bytes) {
    std::lock_guard lock(mutex_);
    breaks_[path] = {count, bytes};
  }

  // Answers for `path` come in `pieces` writes, each after `delay` (the first
  // one with the head): a slow server, for pictures that overlap or take time.
  void Pace(const std::string& path, std::chrono::milliseconds delay, size_t pieces = 1) {
    std::lock_guard lock(mutex_);
    paces_[path] = {delay, pieces};
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  // The request targets in the order they arrived.
  std::vector<std::string> RequestedTargets() const {
    std::vector<std::string> targets;
    for (const auto& request : server_.Requests()) targets.push_back(request.target);
    return targets;
  }
  LoopbackServer& server() { return server_; }

 private:
  struct Resource {
    std::string body;
    std::string contentType;
  };
  struct Break {
    int count;
    size_t bytes;
  };
  struct PaceSetting {
    std::chrono::milliseconds delay;
    size_t pieces;
  };

  Reply Paced(const std::string& path, Reply reply) const {
    const auto pace = paces_.find(path);
    if (pace == paces_.end() || reply.pieces.size() != 1) return reply;
    const std::string whole = reply.pieces[0].bytes;
    const size_t count = std::max<size_t>(1, pace->second.pieces);
    const size_t step = (whole.size() + count - 1) / count;
    reply.pieces.clear();
    for (size_t from = 0; from < whole.size(); from += step) {
      reply.pieces.push_back({whole.substr(from, step), pace->second.delay});
    }
    return reply;
  }

  // Like a real server, a complete answer keeps the connection open for the
  // next request when the client asked for it.
  static Reply KeptWhenAsked(const RecordedRequest& request, Reply reply) {
    std::string connection = request.Header("Connection");
    std::transform(connection.begin(), connection.end(), connection.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    reply.keepAlive = connection == "keep-alive";
    return reply;
  }

  Reply Answer(const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto found = resources_.find(request.target);
    if (found == resources_.end()) return KeptWhenAsked(request, Reply::Http(404, "not found"));
    const std::string& body = found->second.body;
    const std::string type = "Content-Type: " + found->second.contentType;

    auto broken = breaks_.find(request.target);
    if (broken != breaks_.end() && broken->second.count > 0) {
      --broken->second.count;
      Reply reply = Reply::Http(200, body, {type});
      const std::string& whole = reply.pieces.at(0).bytes;
      reply.pieces.at(0).bytes = whole.substr(0, whole.size() - body.size() + broken->second.bytes);
      return reply;
    }

    const std::string range = request.Header("Range");
    if (range.rfind("bytes=", 0) == 0) {
      const size_t from = std::stoul(range.substr(6));
      const std::string total = std::to_string(body.size());
      if (from >= body.size()) {
        return Reply::Http(416, "", {"Content-Range: bytes */" + total});
      }
      Reply reply = Reply::Http(206, body.substr(from),
                                {type, "Content-Range: bytes " + std::to_string(from) + "-" +
                                           std::to_string(body.size() - 1) + "/" + total});
      return Paced(request.target, std::move(reply));
    }
    return KeptWhenAsked(request, Paced(request.target, Reply::Http(200, body, {type})));
  }

  std::mutex mutex_;
  std::map<std::string, Resource> resources_;
  std::map<std::string, Break> breaks_;
  std::map<std::string, PaceSetting> paces_;
  LoopbackServer server_;  // last: it stops before the resources it serves go
};

}  // namespace yj::test

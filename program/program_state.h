// The state the whole program shares: created at start-up, released at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "article/article_record.h"
#include "net/download/download_types.h"
#include "net/download/network_settings.h"
#include "net/socket/tcp_socket.h"
#include "net/socket/winsock_session.h"
#include "queue/picture_pause.h"
#include "text/text_operations.h"

namespace yj {

inline constexpr const char* kDefaultSiteDomain = "yunjingji.com";
inline constexpr int kTimerPeriodMs = 500;
// A picture whose download could not connect, send or finish is tried this many times.
inline constexpr int kDownloadAttempts = 3;
inline constexpr int kMaxJobs = 8;

class DownloadRun;  // the queue's own bookkeeping of a running download run

struct ProgramState {
  WinsockSession winsockSession;
  TcpSocket tcpSocket;  // used by one download at a time (the window's one-picture queue)

  // The picture list of the current harvest; entry i - 1 is picture i.
  std::vector<std::string> pictureUrls;  // absolute addresses, as requested
  std::vector<std::filesystem::path> picturePaths;
  int32_t pictureCount = 0;

  // The download run, touched on the UI thread only (and by the harvest before the run starts).
  int32_t downloadCursor = 0;  // pictures of the run whose download has finished
  int32_t failedCount = 0;
  bool tickRunning = false;

  // Progress of the running download (one at a time), written by the worker,
  // read by the UI thread. With several jobs each has its own: see ActivePictures.
  DownloadProgress progress;

  // True from an accepted Start until the harvest fails or the download run ends;
  // a Start while it is set is refused.
  std::atomic<bool> busy{false};
  // Set by the harvest once the picture list is complete, cleared by the tick that
  // ends the run; a tick outside a run does nothing.
  std::atomic<bool> downloadRunActive{false};

  // The article of the current run with every picture's outcome; written by
  // the harvest before the run, by the tick during it (UI thread).
  ArticleRecord article;
  std::shared_ptr<DownloadRun> run;  // the queue's; null outside a run
  // Guards `run` for the readers on other threads (ActivePictures); the UI
  // thread and the harvest take it only to set or clear `run`.
  mutable std::mutex runMutex;

  // Settings: the domain an accepted address must contain, and the directory that
  // receives the article folders.
  std::string siteDomain = kDefaultSiteDomain;
  std::filesystem::path baseDirectory = ".";
  int receiveTimeoutSeconds = kDefaultTransferTimeoutSeconds;
  int jobs = 1;                   // pictures at once (the window keeps 1)
  bool continueExisting = false;  // --continue: keep a complete N.jpg of the announced size
  bool writeAlbum = true;         // index.html in the article folder at the end of a run
  bool writeMetadata = false;     // <folder>/<folder>.json at the end of a run
  NetworkSettings network;
  // Politeness towards the picture servers: tries per picture (--retries plus
  // one), the pause before each picture, and sidecars for photo managers.
  int downloadAttempts = kDownloadAttempts;
  PicturePause pause;
  std::mt19937 pauseRandom{std::random_device{}()};  // UI thread
  bool writeXmp = false;  // n.jpg.xmp beside each picture at the end of a run
};

}  // namespace yj

// The state the whole program shares: created at start-up, released at the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "net/socket/tcp_socket.h"
#include "net/socket/winsock_session.h"
#include "text/gbk_text.h"

namespace yj {

inline constexpr const char* kDefaultSiteDomain = "yunjingji.com";
inline constexpr int kTimerPeriodMs = 500;
// A picture whose download could not connect, send or finish is tried this many times.
inline constexpr int kDownloadAttempts = 3;

struct ProgramState {
  WinsockSession winsockSession;
  TcpSocket tcpSocket;  // used by one download at a time

  // The picture list of the current harvest; entry i - 1 is picture i.
  std::vector<Text> pictureUrls;
  std::vector<Text> picturePaths;
  int32_t pictureCount = 0;

  // The download run, touched on the UI thread only (and by the harvest before the run starts).
  int32_t downloadCursor = 0;  // pictures of the run whose download has finished
  int32_t attemptsOfCurrent = 0;
  int32_t failedCount = 0;
  bool tickRunning = false;

  Text currentUrl;
  Text currentPath;

  // Progress of the running download, written by the worker, read by the UI thread.
  std::atomic<int32_t> bytesTotal{0};
  std::atomic<int32_t> bytesReceived{0};
  // True from the start of a download worker until it has returned from the download.
  std::atomic<bool> workerRunning{false};
  std::atomic<int> lastDownloadResult{0};

  // True from an accepted Start until the harvest fails or the download run ends;
  // a Start while it is set is refused.
  std::atomic<bool> busy{false};
  // Set by the harvest once the picture list is complete, cleared by the tick that
  // ends the run; a tick outside a run does nothing.
  std::atomic<bool> downloadRunActive{false};

  Text articleFolder;

  // Settings: the domain an accepted address must contain, and the directory that
  // receives the article folders (GBK text, no trailing separator).
  Text siteDomain = kDefaultSiteDomain;
  Text baseDirectory = ".";
  int receiveTimeoutSeconds = kDefaultSocketTimeoutSeconds;
};

}  // namespace yj

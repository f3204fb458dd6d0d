// One article on the command line: the same harvest and download queue as the
// window, driven through a LoopFrontEnd and shown by a TerminalView.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "article/article_record.h"
#include "net/download/network_settings.h"
#include "queue/picture_pause.h"

namespace yj {

// What every article of one command line shares.
struct ArticleSettings {
  std::filesystem::path directory = ".";
  std::string siteDomain;  // UTF-8; empty: the program's setting
  int jobs = 1;
  bool continueExisting = false;
  bool writeAlbum = true;
  bool writeMetadata = false;
  NetworkSettings network;
  // Politeness and sidecars (cli_politeness_options.h).
  int attempts = 3;
  int timeoutSeconds = 15;
  PicturePause pause;
  bool writeXmp = false;
  // Output.
  bool quiet = false;
  bool interactive = false;  // `out` is a terminal: progress redrawn in place
  int columns = 0;
  std::FILE* out = stdout;  // the human-readable account
  std::FILE* err = stderr;  // errors
};

// How one article went.
struct ArticleOutcome {
  int status = 0;       // kExitAllSaved, kExitSomeFailed or kExitBadAddress
  std::string address;  // as given
  bool ran = false;     // the download run ran: `article` holds every picture's outcome
  ArticleRecord article;
  std::string failure;          // UTF-8, why nothing was saved (status kExitBadAddress)
  bool failurePrinted = false;  // the terminal view has told the user already
  int saved = 0, kept = 0, failed = 0;
  bool savedBefore = false;  // the download archive has it: nothing was fetched
};

// Harvests `address` (UTF-8) and downloads its pictures; returns when the run
// is over, at once after the last picture.
ArticleOutcome SaveArticle(const std::string& address, const ArticleSettings& settings);

// The counts and the status of a finished run's record.
void CountPictures(ArticleOutcome& outcome);

}  // namespace yj

// The harvest and the download run on a terminal, in UTF-8: the article's
// title, author and music, the numbered captions, the status texts, one line
// per finished picture (saved, kept or failed with its reason) and, on a
// terminal, a progress line of the pictures in flight redrawn in place.
//
// Every call comes on the UI thread (the LoopFrontEnd's loop); the front end
// calls ShowProgress when a picture's progress changed, a few times a second at
// most. Every text a page supplies passes TerminalSafe.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/program_state.h"
#include "program/window_port.h"
#include "queue/download_queue.h"

namespace yj {

class TerminalView : public WindowPort {
 public:
  struct Options {
    bool quiet = false;        // nothing but errors
    bool interactive = false;  // the output is a terminal: redraw the progress line in place
    int columns = 0;           // width of the terminal; 0: unknown, lines are not cut
  };
  // How the run ended, read once the front end says it has.
  struct Ending {
    bool finished = false;  // RunFinished came: `article` holds every picture's outcome
    std::optional<std::string> failure;  // PageFailed came: the message and why
    ArticleRecord article;
  };

  // `state` is read for the progress of the pictures in flight; it must
  // outlive the view's use.
  TerminalView(std::string address, Options options, const ProgramState& state,
               std::FILE* out = stdout, std::FILE* err = stderr);

  std::string AddressText() override { return address_; }
  void SetStatusText(const std::string& text) override;
  void SetLabel(InfoLabel label, const std::string& text) override;
  void ClearRows() override { rows_ = 0; }
  int AppendRow(const std::string& number) override;
  void SetCell(int row, int column, const std::string& text) override;
  void SetStartEnabled(bool) override {}
  void SetTimerPeriod(int) override {}
  void ShowMessage(const std::string& text, const std::string& caption, int flags) override;
  void ProcessPendingMessages() override {}
  void RequestTick() override {}

  void PictureStarted(int32_t number, int attempt) override;
  void PictureFinished(const PictureRecord& record) override;
  void RunFinished(const ArticleRecord& article) override;
  void PageFailed(const std::string& reason) override;
  void Notice(const std::string& text) override;

  // Redraws the progress line of the pictures in flight (on a terminal only).
  void ShowProgress();

  // The message-box texts shown so far, e.g. "地址有误！".
  const std::vector<std::string>& messages() const { return messages_; }
  const Ending& ending() const { return ending_; }

 private:
  struct Timing {
    std::chrono::steady_clock::time_point started;
    std::optional<std::chrono::steady_clock::time_point> firstBytesAt;
    int64_t firstBytes = 0;  // received when first seen: a resumed picture starts above 0
  };

  void PrintArticleOnce();
  void PrintLine(const std::string& utf8);
  void PrintError(const std::string& utf8);
  void ClearProgressLine();
  double BytesPerSecond(const PictureProgress& picture);

  std::string address_;
  Options options_;
  const ProgramState& state_;
  std::FILE* out_;
  std::FILE* err_;
  std::string title_, author_, music_;
  bool articlePrinted_ = false;
  int32_t rows_ = 0;  // pictures of the article, as listed
  std::vector<std::string> messages_;
  std::map<int32_t, Timing> timings_;
  bool progressShown_ = false;
  Ending ending_;
};

// "12.3 KiB" style sizes.
std::string HumanBytes(int64_t bytes);
// The progress line of the pictures in flight: the one picture in detail
// ("  [2/5] 2.jpg  12.0 KiB / 40.0 KiB  1.2 MiB/s"), several side by side with
// their shares ("  [2,3/5] 2.jpg 30%  3.jpg 12 KiB  1.2 MiB/s"). Cut to `columns`
// when that is above 0. ASCII only, so a cut never splits a character.
std::string ProgressLine(const std::vector<PictureProgress>& active, int32_t pictureCount,
                         double bytesPerSecond, int columns = 0);
// The line of a finished picture, e.g. "  [2/5] 2.jpg  40.0 KiB  0.3 s" or
// "  [3/5] 3.jpg  失败：HTTP 404"; page texts in it made safe.
std::string FinishedLine(const PictureRecord& record, int32_t pictureCount, double seconds);

}  // namespace yj

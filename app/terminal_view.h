// The window's texts on a terminal, in UTF-8: the article's title, author and
// music, the numbered captions, the status texts, and a progress line per
// picture (redrawn in place on a terminal, one plain line per picture otherwise).
#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

#include "queue/program_state.h"
#include "queue/window_port.h"

namespace yj {

class TerminalView : public WindowPort {
 public:
  struct Options {
    bool quiet = false;        // nothing but errors
    bool interactive = false;  // standard output is a terminal: redraw progress in place
  };
  // `state` is read for the progress line; it must outlive the view's use.
  TerminalView(Text address, Options options, const ProgramState& state, std::FILE* out = stdout,
               std::FILE* err = stderr);

  Text AddressText() override { return address_; }
  void SetStatusText(const Text& text) override;
  void SetLabel(InfoLabel label, const Text& text) override;
  void ClearRows() override {}
  int AppendRow(const Text& number) override;
  void SetCell(int row, int column, const Text& text) override;
  void SetStartEnabled(bool) override {}
  void SetTimerPeriod(int) override {}
  void ShowMessage(const Text& text, const Text& caption, int flags) override;
  void ProcessPendingMessages() override {}
  void RequestTick() override {}

  // Redraws the progress line on a terminal; called on the UI thread a few times a second.
  void ShowProgress();

  const std::vector<Text>& messages() const { return messages_; }

 private:
  void PrintArticleOnce();
  std::string CurrentProgressLine() const;
  void EndProgressLine();
  void PrintLine(const std::string& utf8);

  Text address_;
  Options options_;
  const ProgramState& state_;
  std::FILE* out_;
  std::FILE* err_;
  Text title_, author_, music_;
  bool articlePrinted_ = false;
  std::vector<Text> messages_;

  // Progress of the picture on display.
  int32_t picture_ = 0;  // 1-based, 0 before the first
  int32_t pictureCount_ = 0;
  std::chrono::steady_clock::time_point pictureStart_;
  bool progressLineOpen_ = false;
};

// "12.3 KiB" style sizes and "1.2 MB/s" style speeds for the progress line.
std::string HumanBytes(int64_t bytes);
std::string ProgressLine(int32_t picture, int32_t pictureCount, int64_t received, int64_t total,
                         double seconds);

}  // namespace yj

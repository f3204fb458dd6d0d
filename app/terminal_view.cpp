/*
 * Prints the queue's window calls as terminal text. Labels are stored until the first status, row
 * or message prints them once, and captions print as they arrive. Each status text closes the
 * current progress line and, during a download run, opens the next picture's line, whose byte
 * counters are read live from the shared state. Messages go to the error stream and are kept for
 * later inspection.
 */
#include "app/terminal_view.h"

#include "text/codepage.h"

namespace yj {

std::string HumanBytes(int64_t bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Divides by 1024 until the value is under 1024 or the unit is GiB: 1536 gives 1.5 KiB, while
  // 900 stays whole as 900 B.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

std::string ProgressLine(int32_t picture, int32_t pictureCount, int64_t received, int64_t total,
                         double seconds) {
  // A zero elapsed time gives a speed of zero rather than a division by zero.
  const double speed = seconds > 0 ? static_cast<double>(received) / seconds : 0;
  return "  [" + std::to_string(picture) + "/" + std::to_string(pictureCount) + "] " +
         std::to_string(picture) + ".jpg  " + HumanBytes(received) + " / " + HumanBytes(total) +
         "  " + HumanBytes(static_cast<int64_t>(speed)) + "/s";
}

TerminalView::TerminalView(Text address, Options options, const ProgramState& state, std::FILE* out,
                           std::FILE* err)
    : address_(std::move(address)), options_(options), state_(state), out_(out), err_(err) {}

void TerminalView::PrintLine(const std::string& utf8) {
  if (options_.quiet) return;
  std::fprintf(out_, "%s\n", utf8.c_str());
  std::fflush(out_);
}

// The queue's status texts mark where pictures begin and end: each text after the
// start of a run ends the picture in progress, and while the run goes on the
// next picture begins.
void TerminalView::SetStatusText(const Text& text) {
  PrintArticleOnce();
  EndProgressLine();
  PrintLine(GbkToUtf8(text));
  if (state_.downloadRunActive.load()) {
    // picture_ is one-based, so it is one above the cursor.
    picture_ = state_.downloadCursor + 1;
    pictureCount_ = state_.pictureCount;
    pictureStart_ = std::chrono::steady_clock::now();
    progressLineOpen_ = true;
  }
}

void TerminalView::SetLabel(InfoLabel label, const Text& text) {
  (label == InfoLabel::kTitle ? title_ : label == InfoLabel::kAuthor ? author_ : music_) = text;
}

void TerminalView::PrintArticleOnce() {
  if (articlePrinted_ || title_.empty()) return;
  articlePrinted_ = true;
  PrintLine("标题：" + GbkToUtf8(title_));
  PrintLine("作者：" + GbkToUtf8(author_));
  PrintLine("音乐：" + GbkToUtf8(music_));
}

int TerminalView::AppendRow(const Text& number) {
  PrintArticleOnce();
  // The returned row is the number minus one; SetCell prints row plus one, so the caption shows
  // its own number.
  return static_cast<int>(TextToInteger(number)) - 1;
}

void TerminalView::SetCell(int row, int column, const Text& text) {
  // Only column 1 prints; other columns are ignored.
  if (column == 1) PrintLine("  " + std::to_string(row + 1) + "  " + GbkToUtf8(text));
}

void TerminalView::ShowMessage(const Text& text, const Text&, int) {
  PrintArticleOnce();
  EndProgressLine();
  messages_.push_back(text);
  std::fprintf(err_, "yunjing: %s\n", GbkToUtf8(text).c_str());
  std::fflush(err_);
}

std::string TerminalView::CurrentProgressLine() const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - pictureStart_).count();
  return ProgressLine(picture_, pictureCount_, state_.bytesReceived.load(),
                      state_.bytesTotal.load(), seconds);
}

void TerminalView::EndProgressLine() {
  if (!progressLineOpen_) return;
  progressLineOpen_ = false;
  if (options_.quiet) return;
  // The download of the picture is over: the counters hold its final values.
  const bool failed = state_.lastDownloadResult.load() != 0;
  // On a terminal, the carriage return and the erase-to-end code overwrite the redrawn line;
  // elsewhere the final line is printed once, plainly.
  std::fprintf(out_, "%s%s%s%s\n", options_.interactive ? "\r" : "", CurrentProgressLine().c_str(),
               failed ? "  失败" : "", options_.interactive ? "\033[K" : "");
  std::fflush(out_);
}

void TerminalView::ShowProgress() {
  // Redraws only on a terminal while a picture is in progress; plain output gets just the final
  // line.
  if (options_.quiet || !options_.interactive || !progressLineOpen_) return;
  std::fprintf(out_, "\r%s\033[K", CurrentProgressLine().c_str());
  std::fflush(out_);
}

}  // namespace yj

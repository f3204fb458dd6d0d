/*
 * Renders a download run as terminal lines: the article header once, a caption line per row, a
 * line per retry and per finished picture, errors on err_, and on an interactive terminal one
 * progress line redrawn in place with a carriage return and erase-to-end. Each ordinary print
 * first erases that progress line, and progressShown_ records whether one is on screen.
 * Per-picture timings, keyed by number, give both the finished time and the speed. Ending gathers
 * how the run closed.
 */
#include "cli/terminal_view.h"

#include "cli/terminal_text.h"

namespace yj {
namespace {

using Clock = std::chrono::steady_clock;

std::string PictureTag(int32_t number, int32_t pictureCount) {
  return "[" + std::to_string(number) + "/" + std::to_string(pictureCount) + "] " +
         std::to_string(number) + ".jpg";
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

// Divides by 1024 until the value is below 1024 or the unit is TiB, shows plain bytes whole and
// larger units with one decimal: 1536 gives 1.5 KiB, and 1023 stays 1023 B.
std::string HumanBytes(int64_t bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

std::string ProgressLine(const std::vector<PictureProgress>& active, int32_t pictureCount,
                         double bytesPerSecond, int columns) {
  if (active.empty()) return {};
  std::string line = "  ";
  if (active.size() == 1) {
    const PictureProgress& picture = active.front();
    line += PictureTag(picture.number, pictureCount) + "  " + HumanBytes(picture.received) + " / " +
            (picture.total > 0 ? HumanBytes(picture.total) : "?");
  } else {
    line += "[";
    for (size_t i = 0; i < active.size(); ++i) {
      line += (i == 0 ? "" : ",") + std::to_string(active[i].number);
    }
    line += "/" + std::to_string(pictureCount) + "]";
    for (const PictureProgress& picture : active) {
      line += " " + std::to_string(picture.number) + ".jpg ";
      // The share uses integer division, so 999 of 1000 bytes shows 99%. Without a known total,
      // the received size is shown instead.
      line += picture.total > 0 ? std::to_string(picture.received * 100 / picture.total) + "%"
                                : HumanBytes(picture.received);
    }
  }
  line += "  " + HumanBytes(static_cast<int64_t>(bytesPerSecond)) + "/s";
  // One column stays free: a line that fills the terminal would wrap the cursor.
  if (columns > 1 && line.size() >= static_cast<size_t>(columns)) line.resize(columns - 1);
  return line;
}

std::string FinishedLine(const PictureRecord& record, int32_t pictureCount, double seconds) {
  std::string line = "  " + PictureTag(record.number, pictureCount) + "  ";
  switch (record.state) {
    case PictureState::kKept:
      return line + "已存在  " + HumanBytes(record.bytes);
    case PictureState::kFailed:
      return line + "失败：" + TerminalSafe(record.reason);
    default:
      return line + HumanBytes(record.bytes) + "  " + Seconds(seconds);
  }
}

TerminalView::TerminalView(std::string address, Options options, const ProgramState& state,
                           std::FILE* out, std::FILE* err)
    : address_(std::move(address)), options_(options), state_(state), out_(out), err_(err) {}

void TerminalView::PrintLine(const std::string& utf8) {
  if (options_.quiet) return;
  ClearProgressLine();
  std::fprintf(out_, "%s\n", utf8.c_str());
  std::fflush(out_);
}

// out_ is flushed before err_ is written, so that when both reach one terminal, the erased
// progress line and earlier output come before the error.
void TerminalView::PrintError(const std::string& utf8) {
  ClearProgressLine();
  std::fflush(out_);
  std::fprintf(err_, "yunjing: %s\n", utf8.c_str());
  std::fflush(err_);
}

void TerminalView::ClearProgressLine() {
  if (!progressShown_) return;
  progressShown_ = false;
  std::fputs("\r\033[K", out_);
}

void TerminalView::SetStatusText(const std::string& text) {
  PrintArticleOnce();
  PrintLine(TerminalSafe(text));
}

// The text is only stored here. PrintArticleOnce prints the labels once, at the first status, row
// or message after a title is set, so later changes are not shown.
void TerminalView::SetLabel(InfoLabel label, const std::string& text) {
  (label == InfoLabel::kTitle ? title_ : label == InfoLabel::kAuthor ? author_ : music_) = text;
}

void TerminalView::PrintArticleOnce() {
  if (articlePrinted_ || title_.empty()) return;
  articlePrinted_ = true;
  PrintLine("标题：" + TerminalSafe(title_));
  PrintLine("作者：" + TerminalSafe(author_));
  PrintLine("音乐：" + TerminalSafe(music_));
}

// Rows count from 0, and rows_ doubles as the picture count in every [n/count] tag.
int TerminalView::AppendRow(const std::string&) {
  PrintArticleOnce();
  return rows_++;
}

void TerminalView::SetCell(int row, int column, const std::string& text) {
  // Only column 1 is printed, with the 0-based row shown as row + 1.
  if (column == 1) PrintLine("  " + std::to_string(row + 1) + "  " + TerminalSafe(text));
}

void TerminalView::ShowMessage(const std::string& text, const std::string&, int) {
  PrintArticleOnce();
  messages_.push_back(text);
}

// A first attempt, or a retry with no timing left, starts a fresh clock. A later retry keeps the
// first start, so the finished line's seconds cover all attempts.
void TerminalView::PictureStarted(int32_t number, int attempt) {
  if (attempt <= 1 || !timings_.contains(number))
    timings_[number] = Timing{Clock::now(), std::nullopt, 0};
  if (attempt > 1) {
    PrintLine("  " + PictureTag(number, rows_) + "  第" + std::to_string(attempt) + "次尝试");
  }
}

void TerminalView::PictureFinished(const PictureRecord& record) {
  const auto timing = timings_.find(record.number);
  const double seconds =
      timing == timings_.end()
          ? 0
          : std::chrono::duration<double>(Clock::now() - timing->second.started).count();
  // Erasing keeps timings_ to pictures in flight. A picture that finishes without a timing shows 0
  // s.
  if (timing != timings_.end()) timings_.erase(timing);
  PrintLine(FinishedLine(record, rows_, seconds));
  ShowProgress();
}

// Speed counts from the first progress seen, not from the start, and subtracts the bytes held
// then, so a picture resumed at 40 KiB is not counted as fast. The first call returns 0, and
// operator[] creates a timing for a picture never started.
double TerminalView::BytesPerSecond(const PictureProgress& picture) {
  Timing& timing = timings_[picture.number];
  const Clock::time_point now = Clock::now();
  if (!timing.firstBytesAt) {
    timing.firstBytesAt = now;
    timing.firstBytes = picture.received;
    return 0;
  }
  const double seconds = std::chrono::duration<double>(now - *timing.firstBytesAt).count();
  return seconds > 0 ? static_cast<double>(picture.received - timing.firstBytes) / seconds : 0;
}

void TerminalView::ShowProgress() {
  if (options_.quiet || !options_.interactive) return;
  const std::vector<PictureProgress> active = ActivePictures(state_);
  double speed = 0;
  for (const PictureProgress& picture : active) speed += BytesPerSecond(picture);
  const std::string line = ProgressLine(active, rows_, speed, options_.columns);
  if (line.empty()) {
    ClearProgressLine();
  } else {
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    progressShown_ = true;
  }
  std::fflush(out_);
}

void TerminalView::RunFinished(const ArticleRecord& article) {
  ClearProgressLine();
  std::fflush(out_);
  ending_.finished = true;
  ending_.article = article;
  // A file of the article that is not as it should be is an error, -q or not.
  for (const std::string& failure : article.unwrittenFiles) PrintError(TerminalSafe(failure));
}

// Every message shown so far, each followed by a space, is put before the reason.
void TerminalView::PageFailed(const std::string& reason) {
  // The message box said what ("地址无效！"); the reason says why.
  std::string failure;
  for (const std::string& message : messages_) failure += message + " ";
  ending_.failure = failure + reason;
  PrintError(TerminalSafe(*ending_.failure));
}

void TerminalView::Notice(const std::string& text) {
  PrintLine(TerminalSafe(text));
}

}  // namespace yj

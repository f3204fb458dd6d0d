// What the terminal front end prints for a harvest and its download run.
#include "app/terminal_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "text/codepage.h"

namespace yj {
namespace {

// Collects what the view writes to its two streams.
class Capture {
 public:
  // open_memstream streams write into buffers it allocates; the text and size are up to date after
  // fflush or fclose.
  Capture()
      : out_(open_memstream(&outText_, &outSize_)), err_(open_memstream(&errText_, &errSize_)) {}
  ~Capture() {
    // Closing first makes the buffers final; they belong to the caller and are freed here.
    Close();
    std::free(outText_);
    std::free(errText_);
  }
  std::FILE* out() { return out_; }
  std::FILE* err() { return err_; }
  // Both streams are closed so the text is complete; the view can write no more after this.
  std::string Out() {
    Close();
    return std::string(outText_, outSize_);
  }
  std::string Err() {
    Close();
    return std::string(errText_, errSize_);
  }

 private:
  void Close() {
    if (out_ != nullptr) std::fclose(out_);
    if (err_ != nullptr) std::fclose(err_);
    // Nulled so that the destructor's Close after Out or Err does not close a stream twice.
    out_ = err_ = nullptr;
  }
  char* outText_ = nullptr;
  char* errText_ = nullptr;
  size_t outSize_ = 0;
  size_t errSize_ = 0;
  std::FILE* out_;
  std::FILE* err_;
};

// Plays the window calls of a two-picture run, the second picture failing.
void PlayRun(TerminalView& view, ProgramState& state) {
  view.SetStatusText(Utf8ToGbkText("获取信息..."));
  view.SetLabel(InfoLabel::kMusic, Utf8ToGbkText("无"));
  view.SetLabel(InfoLabel::kTitle, Utf8ToGbkText("标题"));
  view.SetLabel(InfoLabel::kAuthor, Utf8ToGbkText("作者甲"));
  // Two rows, numbered 1 and 2, each with "c" in column 1.
  for (int i = 0; i < 2; ++i) view.SetCell(view.AppendRow(IntegerToText(i + 1)), 1, "c");
  state.pictureCount = 2;
  // The view reads the run's progress from the state, so the test sets it directly: 2048 of 2048
  // bytes prints as 2.0 KiB / 2.0 KiB.
  state.downloadRunActive = true;
  view.SetStatusText(Utf8ToGbkText("获取完成，共2个图片"));
  state.bytesTotal = 2048;
  state.bytesReceived = 2048;
  view.ShowProgress();
  state.downloadCursor = 1;
  view.SetStatusText(Utf8ToGbkText("正在下载第2个图片"));
  state.bytesTotal = 0;
  state.bytesReceived = 0;
  // A result the test expects printed as 失败 after the second picture's line.
  state.lastDownloadResult = 6;
  state.downloadRunActive = false;
  state.downloadCursor = 0;
  view.SetStatusText(Utf8ToGbkText("下载完成，共2个图片，失败1个"));
}

TEST(TerminalView, PrintsTheArticleAndOnePlainLinePerPictureWithoutATerminal) {
  ProgramState state;
  Capture capture;
  // Neither quiet nor a terminal: every line is plain and printed once.
  TerminalView view("a", {false, false}, state, capture.out(), capture.err());
  PlayRun(view, state);
  const std::string out = capture.Out();
  const char* expectedInOrder[] = {"获取信息...\n",
                                   "标题：标题\n作者：作者甲\n音乐：无\n",
                                   "  1  c\n  2  c\n",
                                   "获取完成，共2个图片\n",
                                   "  [1/2] 1.jpg  2.0 KiB / 2.0 KiB",
                                   "正在下载第2个图片\n",
                                   "  [2/2] 2.jpg  0 B / 0 B",
                                   "  失败\n",
                                   "下载完成，共2个图片，失败1个\n"};
  // Each piece is searched from where the previous one was found, so the order is checked as well
  // as presence.
  size_t at = 0;
  for (const char* piece : expectedInOrder) {
    const size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\nin:\n" << out;
    at = found;
  }
  // Without a terminal no line is redrawn with a carriage return or an escape sequence.
  EXPECT_EQ(out.find('\r'), std::string::npos);  // nothing is redrawn
  EXPECT_EQ(out.find("\033["), std::string::npos);
}

TEST(TerminalView, RedrawsInPlaceOnATerminalAndIsSilentWhenQuiet) {
  ProgramState state;
  Capture interactive;
  TerminalView view("a", {false, true}, state, interactive.out(), interactive.err());
  PlayRun(view, state);
  // On a terminal the progress line starts with a carriage return so that it overwrites itself.
  EXPECT_NE(interactive.Out().find("\r  [1/2] 1.jpg  2.0 KiB / 2.0 KiB"), std::string::npos);

  ProgramState quietState;
  Capture quiet;
  TerminalView silent("a", {true, true}, quietState, quiet.out(), quiet.err());
  PlayRun(silent, quietState);
  silent.ShowMessage(Utf8ToGbkText("地址无效！"), "no", kMessageExclamation);
  // Quiet prints nothing to the output stream, but a message still reaches the error stream,
  // prefixed with the program name.
  EXPECT_EQ(quiet.Out(), "");
  EXPECT_EQ(quiet.Err(), "yunjing: 地址无效！\n");  // errors still reach the user
}

}  // namespace
}  // namespace yj

// A window for tests: records what the harvest and the queue show. Called on
// the loop thread of a LoopFrontEnd only, ProgressChanged excepted (download
// threads: it only counts).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "program/window_port.h"

namespace yj::test {

// Implements most WindowPort calls by recording their arguments in the public fields below, so a
// test can read back what a run showed; the three hooks let a test act at a message, at the end of
// a run or at a notice.
class RecordingView : public WindowPort {
 public:
  struct Message {
    std::string text;
    std::string caption;
    int flags;
  };

  explicit RecordingView(std::string typed = {}) : address(std::move(typed)) {}

  std::string AddressText() override { return address; }
  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
  // Any label other than kTitle and kAuthor is stored in music.
  void SetLabel(InfoLabel label, const std::string& text) override {
    (label == InfoLabel::kTitle ? title : label == InfoLabel::kAuthor ? author : music) = text;
  }
  void ClearRows() override { rows.clear(); }
  // Returns the new row's index, which SetCell expects; for example, the third AppendRow after
  // ClearRows returns 2.
  int AppendRow(const std::string& number) override {
    rows.push_back({number, {}});
    return static_cast<int>(rows.size()) - 1;
  }
  // rows.at throws std::out_of_range for a row that was never appended; column 0 sets the first
  // text and any other column sets the second.
  void SetCell(int row, int column, const std::string& text) override {
    auto& cells = rows.at(static_cast<size_t>(row));
    (column == 0 ? cells.first : cells.second) = text;
  }
  void SetStartEnabled(bool enabled) override { startEnabledChanges.push_back(enabled); }
  void SetTimerPeriod(int milliseconds) override { timerPeriods.push_back(milliseconds); }
  void ShowMessage(const std::string& text, const std::string& caption, int flags) override {
    messages.push_back({text, caption, flags});
    // The hook runs after the message is stored, so it already finds the message in messages.
    if (onMessage) onMessage();
  }
  // Both calls do nothing, so the view never pumps or schedules work itself.
  void ProcessPendingMessages() override {}
  void RequestTick() override {}

  void PictureStarted(int32_t number, int attempt) override {
    started.push_back({number, attempt});
  }
  void PictureFinished(const PictureRecord& record) override { finished.push_back(record); }
  // Only an atomic increment happens here, because download threads call this while the other
  // fields are loop-thread only.
  void ProgressChanged() override { progressCalls->fetch_add(1, std::memory_order_relaxed); }
  void RunFinished(const ArticleRecord& article) override {
    runsFinished.push_back(article);
    if (onRunFinished) onRunFinished();
  }
  void PageFailed(const std::string& reason) override { failures.push_back(reason); }
  void Notice(const std::string& text) override {
    notices.push_back(text);
    if (onNotice) onNotice(text);
  }

  std::string address;
  std::vector<std::string> statusTexts;
  std::string title;
  std::string author;
  std::string music;
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<bool> startEnabledChanges;
  std::vector<int> timerPeriods;
  std::vector<Message> messages;
  std::vector<std::pair<int32_t, int>> started;  // (picture, attempt)
  std::vector<PictureRecord> finished;
  // The counter is held behind a shared_ptr, so a test can keep a copy of the pointer and still
  // read the count after the view is destroyed.
  std::shared_ptr<std::atomic<int>> progressCalls = std::make_shared<std::atomic<int>>(0);
  std::vector<ArticleRecord> runsFinished;
  std::vector<std::string> failures;  // PageFailed reasons
  std::vector<std::string> notices;
  std::function<void()> onMessage;  // runs while the "box" is open
  std::function<void()> onRunFinished;
  std::function<void(const std::string&)> onNotice;
};

}  // namespace yj::test

// What the harvest and the download queue need from a front end.
//
// The window, the terminal front end and the tests each implement this. Calls may
// come from worker threads: an implementation carries each one out on its UI
// thread, in the order issued, before the caller goes on, and ShowMessage blocks
// the caller until the message is dismissed. ProgressChanged is the exception:
// it comes straight from a download thread and must return at once.
#pragma once

#include <cstdint>

#include "article/article_record.h"
#include "text/text_operations.h"

namespace yj {

// The captions the harvest fills in (the window's 标签2, 标签3 and 标签6).
enum class InfoLabel { kTitle, kAuthor, kMusic };

// Message-box flags: one OK button with a stop or an exclamation icon.
inline constexpr int kMessageStop = 16;
inline constexpr int kMessageExclamation = 48;

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  virtual std::string AddressText() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetLabel(InfoLabel label, const std::string& text) = 0;
  virtual void ClearRows() = 0;
  // Appends a row whose first column holds `number`; returns its 0-based index.
  virtual int AppendRow(const std::string& number) = 0;
  virtual void SetCell(int row, int column, const std::string& text) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // Period of the queue's timer in milliseconds; 0 stops it.
  virtual void SetTimerPeriod(int milliseconds) = 0;
  virtual void ShowMessage(const std::string& text, const std::string& caption, int flags) = 0;
  // Lets the front end handle what is pending on the calling thread (nothing off the UI thread).
  virtual void ProcessPendingMessages() = 0;
  // Asks for a queue tick on the UI thread as soon as possible (a download ended).
  virtual void RequestTick() = 0;

  // ---- Beyond the window's controls; a front end may ignore them. ----

  // Picture `number` (from 1) starts its try `attempt` (from 1).
  virtual void PictureStarted(int32_t /*number*/, int /*attempt*/) {}
  // Picture `number` is done for this run: saved, kept or failed with its reason.
  virtual void PictureFinished(const PictureRecord& /*record*/) {}
  // A transfer's counters changed. Called on the download thread, often: only
  // note that there is news (the progress itself: ActivePictures of the queue).
  virtual void ProgressChanged() {}
  // Every accepted Start ends in exactly one of the next two calls.
  // The run has ended (after the completion text): `article` holds every outcome.
  virtual void RunFinished(const ArticleRecord& /*article*/) {}
  // The harvest gave nothing to download, and why (called after the
  // message box is dismissed): page not reachable, no title, no pictures, an
  // output directory that cannot be written.
  virtual void PageFailed(const std::string& /*reason*/) {}
  // Something the user should know that is no failure: a picture list cut short
  // by the expression engine, a wait for another run on the same folder, where
  // the files go.
  virtual void Notice(const std::string& /*text*/) {}
};

}  // namespace yj

// What the harvest and the download queue need from a front end.
//
// The window, the terminal front end and the tests each implement this. Calls may
// come from worker threads: an implementation carries each one out on its UI
// thread, in the order issued, before the caller goes on, and ShowMessage blocks
// the caller until the message is dismissed.
#pragma once

#include "text/gbk_text.h"

namespace yj {

// The captions the harvest fills in (the window's 标签2, 标签3 and 标签6).
enum class InfoLabel { kTitle, kAuthor, kMusic };

// Message-box flags: one OK button with a stop or an exclamation icon.
inline constexpr int kMessageStop = 16;
inline constexpr int kMessageExclamation = 48;

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  virtual Text AddressText() = 0;
  virtual void SetStatusText(const Text& text) = 0;
  virtual void SetLabel(InfoLabel label, const Text& text) = 0;
  virtual void ClearRows() = 0;
  // Appends a row whose first column holds `number`; returns its 0-based index.
  virtual int AppendRow(const Text& number) = 0;
  virtual void SetCell(int row, int column, const Text& text) = 0;
  virtual void SetStartEnabled(bool enabled) = 0;
  // Period of the queue's timer in milliseconds; 0 stops it.
  virtual void SetTimerPeriod(int milliseconds) = 0;
  virtual void ShowMessage(const Text& text, const Text& caption, int flags) = 0;
  // Lets the front end handle what is pending on the calling thread (nothing off the UI thread).
  virtual void ProcessPendingMessages() = 0;
  // Asks for a queue tick on the UI thread as soon as possible (a download ended).
  virtual void RequestTick() = 0;
};

}  // namespace yj

// Turning one article page into labels, rows, a folder, a summary file and the
// picture list, then handing the pictures to the download queue.
#pragma once

#include <memory>

#include "program/program_state.h"
#include "program/window_port.h"

namespace yj {

enum class StartOutcome {
  kStarted,         // the harvest runs on its own thread
  kAddressRefused,  // the address lacks the site domain; "地址有误！" was shown
  kBusy,            // a harvest or a download run is active; nothing was started
};

// What a click on Start or Enter in the address box does, on the UI thread: the
// address must contain the site domain (exact bytes, case significant), and only
// one harvest or download run may be active at a time.
StartOutcome RequestStart(const std::shared_ptr<ProgramState>& state,
                          const std::shared_ptr<WindowPort>& window);

// The harvest itself, on its own thread; reads the address from the window.
void HarvestArticle(const std::shared_ptr<ProgramState>& state,
                    const std::shared_ptr<WindowPort>& window);

}  // namespace yj

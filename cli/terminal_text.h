// Texts from a page on the terminal: nothing a page holds may steer the terminal.
#pragma once

#include <string>
#include <string_view>

namespace yj {

// `utf8` with every character that could move the cursor, switch colours, set
// the window title or reorder the line replaced: C0 controls and DEL (a tab
// becomes a space), C1 controls (ESC's 8-bit forms, CSI and OSC among them) and
// the bidirectional marks, embeddings, overrides and isolates. Each becomes
// U+FFFD, so the reader sees that something was there. Malformed UTF-8 becomes
// U+FFFD as well.
std::string TerminalSafe(std::string_view utf8);

}  // namespace yj

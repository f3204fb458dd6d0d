#include "cli/terminal_text.h"

#include "text/codepage.h"

namespace yj {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool SteersTheTerminal(char16_t unit) {
  if (unit < 0x20 || unit == 0x7F) return true;   // C0 controls (ESC among them) and DEL
  if (unit >= 0x80 && unit <= 0x9F) return true;  // C1 controls: CSI, OSC, 8-bit ESC forms
  switch (unit) {
    case 0x061C:  // Arabic letter mark
    case 0x200E:  // left-to-right and right-to-left marks
    case 0x200F:
      return true;
    default:
      break;
  }
  return (unit >= 0x202A && unit <= 0x202E) ||  // embeddings and overrides
         (unit >= 0x2066 && unit <= 0x2069);    // isolates
}

}  // namespace

std::string TerminalSafe(std::string_view utf8) {
  std::u16string units = Utf8ToUtf16Units(utf8);
  for (char16_t& unit : units) {
    if (unit == u'\t') {
      unit = u' ';
    } else if (SteersTheTerminal(unit)) {
      unit = kReplacement;
    }
  }
  return Utf16UnitsToUtf8(units);
}

}  // namespace yj

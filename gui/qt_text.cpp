#include "gui/qt_text.h"

#include <string_view>

#include "text/codepage.h"

namespace yj {

QString ToQString(const std::string& text) {
  const std::u16string units = GbkToUtf16Units(text);
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

std::string ToText(const QString& text) {
  return Utf16UnitsToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<size_t>(text.size())));
}

}  // namespace yj

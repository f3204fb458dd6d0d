/*
 * Converts text both ways between the program's UTF-8 std::string and Qt's QString.
 */
#include "gui/qt_text.h"

namespace yj {

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToText(const QString& text) {
  return text.toStdString();
}

}  // namespace yj

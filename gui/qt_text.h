// Crossing between the program's UTF-8 texts and Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace yj {

QString ToQString(const std::string& text);
std::string ToText(const QString& text);

}  // namespace yj

// Crossing between the program's GBK texts and Qt's UTF-16 strings.
#pragma once

#include <QString>

#include "text/text_operations.h"

namespace yj {

QString ToQString(const std::string& text);
std::string ToText(const QString& text);

}  // namespace yj

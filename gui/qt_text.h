// Crossing between the program's GBK texts and Qt's UTF-16 strings.
#pragma once

#include <QString>

#include "text/gbk_text.h"

namespace yj {

QString ToQString(const Text& text);
Text ToText(const QString& text);

}  // namespace yj

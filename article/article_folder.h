#pragma once

#include "text/text_operations.h"

namespace yj {

// The longest folder name in bytes of UTF-8 that still leaves room for the
// files named after it inside it (".txt", ".json") within one file-name
// component (255 bytes on Linux).
inline constexpr size_t kMaxFolderNameUtf8Bytes = 255 - 5;

// The folder name made from an article title: every character a file name
// cannot hold on Windows ("|", "\", "/", ":", "*", "?", double quote, "<", ">"
// and the control characters, NUL too) becomes a space, whole characters at a
// time as the text operations step them; spaces (ASCII and ideographic) are
// trimmed; a name too long for the file system is cut at a whole character. A
// name that is empty or made of dots only then becomes "无标题", so the result
// is always one plain name inside the output directory: never empty, "." or
// "..", and never holding "/" or NUL.
std::string ArticleFolderName(std::string_view title);

// The name of the `number`th folder of articles that share `folderName`
// ("西湖 (2)"): the name, cut at a whole character where the number would not
// fit beside it, then " (<number>)".
std::string NumberedFolderName(const std::string& folderName, int number);

}  // namespace yj

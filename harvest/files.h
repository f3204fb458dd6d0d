// The few file operations of the harvest, on GBK paths.
#pragma once

#include "text/gbk_text.h"

namespace yj {

// Creates one directory level; false when it could not be created (also when it exists).
bool CreateDirectoryLevel(const Text& path);
// Creates or replaces the file with exactly `bytes`; false on failure.
bool WriteWholeFile(const Text& path, std::string_view bytes);

}  // namespace yj

// The few file operations of the harvest, on native paths.
#pragma once

#include <filesystem>
#include <string_view>

namespace yj {

// Creates one directory level; false when it could not be created (also when it exists).
bool CreateDirectoryLevel(const std::filesystem::path& path);
// Creates or replaces the file with exactly `bytes`; false on failure.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace yj

// The few file-system steps of the harvest, on native paths, each giving the
// errno of what went wrong (0 when it went well).
#pragma once

#include <filesystem>

namespace yj {

// Creates one directory level; an existing directory is reused (0).
int CreateDirectoryLevel(const std::filesystem::path& path);
// Whether files can be created in `directory`: tried with a short-lived probe
// file, so a read-only file system or a missing permission shows here too.
int CheckWritableDirectory(const std::filesystem::path& directory);

}  // namespace yj

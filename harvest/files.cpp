/*
 * Wraps POSIX mkdir and C stdio with bool results; a file counts as written only when every byte
 * went out and fclose succeeded.
 */
#include "harvest/files.h"

#include <sys/stat.h>

#include <cstdio>

namespace yj {

bool CreateDirectoryLevel(const std::filesystem::path& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace yj

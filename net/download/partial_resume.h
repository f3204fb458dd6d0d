// What becomes of the partial file a download leaves on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace yj {

// The size to resume from, as ResumableSize gives it; with `checkImage` also
// the partial file's own first bytes must be able to begin a picture. The
// answer to a resumed request only carries the bytes after them, so a partial
// file of other bytes (an error page, a file of something else) would pass as
// a picture: such a file is deleted and the picture starts afresh (0).
int64_t ResumablePictureSize(const std::filesystem::path& partial, std::string_view url,
                             bool checkImage);

// After a download that failed: an empty partial file (the disk was full
// before its first bytes) holds nothing to resume and goes, with its record.
void RemoveEmptyPartial(const std::filesystem::path& partial);

}  // namespace yj

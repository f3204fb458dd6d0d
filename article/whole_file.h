// Writing a file in one go, with the reason when it fails.
#pragma once

#include <filesystem>
#include <string_view>

namespace yj {

// Creates or replaces `path` with exactly `bytes`. The bytes go to a hidden
// file beside it first, which is renamed over `path` only once complete: the
// old file stays whole until then, and a symbolic link named `path` is
// replaced itself, never written through. Returns 0, or the errno of the step
// that failed (a full disk shows at writing or closing); the hidden file is
// gone then.
int WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Test hook: replaces the write() of WriteWholeFile (nullptr restores it), to
// inject a full disk.
using WholeFileWriteFunction = long (*)(int fd, const void* bytes, size_t size);
void SetWholeFileWriteFunctionForTesting(WholeFileWriteFunction write);

}  // namespace yj

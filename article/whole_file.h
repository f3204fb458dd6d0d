// Writing a file in one go, with the reason when it fails.
#pragma once

#include <filesystem>
#include <string_view>

namespace yj {

// Creates or replaces `path` with exactly `bytes`. Returns 0, or the errno of
// the step that failed (opening, writing, closing: a full disk shows at any).
int WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace yj

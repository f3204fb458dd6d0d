// The free-name step of the picture download: a target that exists already is
// kept, and the download picks "5(1).jpg", "5(2).jpg", ... beside it.
#pragma once

#include <filesystem>
#include <string>

namespace yj {

// The first of "name(1).ext" to "name(100).ext" beside `target` that does not
// exist (only the file name is numbered; a name without "." becomes "name(1)").
// The numbering follows the address's last member when that already carries
// "(n).", as it does for an address that names a numbered copy. After 100
// taken names the 100th is used all the same.
std::filesystem::path ChooseFreeName(const std::filesystem::path& target, std::string lastSegment);

}  // namespace yj

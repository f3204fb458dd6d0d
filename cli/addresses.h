// The list of article addresses given with -i FILE (or -i - for standard input).
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace yj {

// One address a line; spaces, tabs and a CR at either end are dropped, blank
// lines and lines starting with "#" are skipped, a UTF-8 byte-order mark at the
// start is ignored.
std::vector<std::string> ReadAddressList(std::istream& in);

struct AddressFile {
  std::vector<std::string> addresses;
  std::optional<std::string> error;  // UTF-8, why the file could not be read
};
// `path` "-" reads `standardInput`.
AddressFile ReadAddressFile(const std::string& path, std::istream& standardInput);

}  // namespace yj

// An address cut into the pieces of the generic URL grammar, and the steps a
// browser takes to read a relative reference against a base address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yj {

struct AddressPieces {
  std::optional<std::string> scheme;     // without ":"
  std::optional<std::string> authority;  // without "//"; present but empty for "http:///x"
  std::string path;
  std::optional<std::string> query;  // without "?"
};

// Cuts at the first ":" (when what stands before it is a scheme name), "//",
// "?" and "#"; the fragment is dropped.
AddressPieces SplitAddress(std::string_view address);

// The pieces written out again: scheme ":", "//" authority, path, "?" query.
std::string JoinAddress(const AddressPieces& pieces);

// "/a/./b/../c" -> "/a/c": "." and ".." segments resolved, never above the root.
std::string RemoveDotSegments(std::string_view path);

// `reference` read against `base` (which has a scheme and an authority).
AddressPieces ResolvePieces(const AddressPieces& base, const AddressPieces& reference);

}  // namespace yj

#include "net/socket/free_name.h"

#include <system_error>

namespace yj {
namespace {

// File names are UTF-8 and the last segment is the ASCII wire form of the
// address, so plain byte searches never split a character here.

// `text` with its first `find` replaced by `replacement`, when there is one.
std::string ReplaceFirst(std::string text, const std::string& find,
                         const std::string& replacement) {
  const size_t at = text.find(find);
  if (at != std::string::npos) text.replace(at, find.size(), replacement);
  return text;
}

// The text before the first ".", then "(n).", then the text between the first
// and the second "." (or to the end).
std::string NumberedName(const std::string& text, long n) {
  const std::string mark = "(" + std::to_string(n) + ").";
  const size_t firstDot = text.find('.');
  if (firstDot == std::string::npos) return text + mark;
  const std::string rest = text.substr(firstDot + 1);
  return text.substr(0, firstDot) + mark + rest.substr(0, rest.find('.'));
}

}  // namespace

std::filesystem::path ChooseFreeName(const std::filesystem::path& target, std::string lastSegment) {
  std::string name = target.filename().string();
  const bool dotless = name.find('.') == std::string::npos;
  if (dotless) name += ".";
  auto candidate = [&] {
    return target.parent_path() / (dotless ? name.substr(0, name.size() - 1) : name);
  };
  for (long n = 1; n <= 100; ++n) {
    const std::string previous = "(" + std::to_string(n - 1) + ").";
    const std::string next = "(" + std::to_string(n) + ").";
    lastSegment = ReplaceFirst(lastSegment, previous, next);
    name = ReplaceFirst(name, previous, next);
    if (lastSegment.find(next) == std::string::npos) {
      lastSegment = NumberedName(lastSegment, n);
      name = NumberedName(name, n);
    }
    std::error_code error;
    if (!std::filesystem::exists(candidate(), error)) break;
  }
  return candidate();
}

}  // namespace yj

/*
 * Turns a stream of text into a list of article addresses and turns read failures into UTF-8
 * messages. ReadAddressFile picks standard input or opens the named file, then hands the stream to
 * ReadAddressList, which trims and filters each line.
 */
#include "cli/addresses.h"

#include <cerrno>
#include <fstream>
#include <string_view>

#include "net/download/failure_reason.h"

namespace yj {
namespace {

std::string_view TrimLine(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::vector<std::string> ReadAddressList(std::istream& in) {
  std::vector<std::string> addresses;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    std::string_view text = line;
    // The byte-order mark is looked for only on the first line; `first` is cleared before
    // trimming, so the same bytes on any later line stay part of the text.
    if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    first = false;
    text = TrimLine(text);
    if (text.empty() || text.front() == '#') continue;
    addresses.emplace_back(text);
  }
  return addresses;
}

AddressFile ReadAddressFile(const std::string& path, std::istream& standardInput) {
  AddressFile result;
  if (path == "-") {
    result.addresses = ReadAddressList(standardInput);
    if (standardInput.bad()) result.error = "无法读取标准输入";
    return result;
  }
  // errno is cleared first so that the reason printed belongs to opening this file and not to some
  // earlier call.
  errno = 0;
  std::ifstream file(path);
  if (!file) {
    result.error = "无法读取 " + path + "：" + ReasonFromErrno(errno);
    return result;
  }
  result.addresses = ReadAddressList(file);
  // Only badbit counts as a failure, because getline sets failbit at the normal end of the file.
  if (file.bad()) result.error = "无法读取 " + path + "：" + ReasonFromErrno(errno);
  return result;
}

}  // namespace yj

/*
 * Turns an article title into a single folder name and derives numbered variants for titles that
 * repeat, stepping through whole UTF-8 characters with CharLengthAt so no cut splits a character.
 */
#include "article/article_folder.h"

#include <cstring>
#include <string>

#include "text/text_operations.h"

namespace yj {
namespace {

const std::string kUntitled = "无标题";

bool IsForbiddenInFileName(unsigned char byte) {
  return byte <= 31 || (byte != 0 && std::strchr("|\\/:*?\"<>", byte) != nullptr);
}

// The name cut at the end of its last whole character that fits in `limit` bytes.
std::string FitFileSystemLimit(std::string name, size_t limit = kMaxFolderNameUtf8Bytes) {
  size_t index = 0;
  while (index < name.size()) {
    // Stops before any character that would end past the limit: a 3-byte character starting at
    // byte 249 with a limit of 250 is dropped whole.
    const size_t next = index + CharLengthAt(name, index);
    if (next > limit) break;
    index = next;
  }
  name.resize(index);
  return name;
}

}  // namespace

std::string ArticleFolderName(std::string_view title) {
  std::string name;
  name.reserve(title.size());
  for (size_t index = 0; index < title.size();) {
    const size_t length = CharLengthAt(title, index);
    const auto byte = static_cast<unsigned char>(title[index]);
    if (length == 1 && IsForbiddenInFileName(byte)) {
      name.push_back(' ');
    } else {
      name.append(title.substr(index, length));  // no byte of a longer character is a sign
    }
    index += length;
  }
  // Trimming again after the cut removes spaces the cut left at the end.
  name = TrimSpaces(FitFileSystemLimit(TrimSpaces(name)));
  if (name.find_first_not_of('.') == std::string::npos) return kUntitled;
  return name;
}

std::string NumberedFolderName(const std::string& folderName, int number) {
  // Number 2 gives the 4-byte " (2)", so the name is cut to 246 bytes before it is added.
  const std::string suffix = " (" + std::to_string(number) + ")";
  const std::string name =
      TrimSpaces(FitFileSystemLimit(folderName, kMaxFolderNameUtf8Bytes - suffix.size()));
  return name + suffix;
}

}  // namespace yj

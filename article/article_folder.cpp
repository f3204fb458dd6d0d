#include "article/article_folder.h"

#include <cstring>
#include <string>
#include <vector>

#include "text/codepage.h"

namespace yj {
namespace {

const std::string kUntitled = Utf8ToGbkText("无标题");

bool IsForbiddenInFileName(unsigned char byte) {
  return byte <= 31 || (byte != 0 && std::strchr("|\\/:*?\"<>", byte) != nullptr);
}

// Cuts whole characters off the end until the name fits in `limit` bytes of
// UTF-8. A character never takes fewer bytes in UTF-8 than in GBK, so only
// characters that end within the limit in GBK bytes can stay.
std::string FitFileSystemLimit(std::string name, size_t limit = kMaxFolderNameUtf8Bytes) {
  std::vector<size_t> ends;
  size_t index = 0;
  while (index < name.size()) {
    const size_t next = index + CharLengthAt(name, index);
    if (next > limit) break;
    ends.push_back(next);
    index = next;
  }
  name.resize(index);
  while (!ends.empty() && GbkToUtf8(name).size() > limit) {
    ends.pop_back();
    name.resize(ends.empty() ? 0 : ends.back());
  }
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
      name.append(title.substr(index, length));  // a trail byte is never one of the signs
    }
    index += length;
  }
  name = TrimSpaces(FitFileSystemLimit(TrimSpaces(name)));
  if (name.find_first_not_of('.') == std::string::npos) return kUntitled;
  return name;
}

std::string NumberedFolderName(const std::string& folderName, int number) {
  const std::string suffix = " (" + std::to_string(number) + ")";
  const std::string name =
      TrimSpaces(FitFileSystemLimit(folderName, kMaxFolderNameUtf8Bytes - suffix.size()));
  return name + suffix;
}

}  // namespace yj

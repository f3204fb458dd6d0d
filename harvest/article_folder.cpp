#include "harvest/article_folder.h"

#include <cstring>
#include <vector>

#include "text/codepage.h"

namespace yj {
namespace {

bool IsForbiddenInFileName(unsigned char byte) {
  return (byte >= 1 && byte <= 31) || (byte != 0 && std::strchr("|\\/:*?\"<>", byte) != nullptr);
}

size_t CharLength(const Text& text, size_t index) {
  return (IsLeadByte(static_cast<unsigned char>(text[index])) && index + 1 < text.size()) ? 2 : 1;
}

// Cuts whole characters off the end until the name fits in UTF-8. A character
// never takes fewer bytes in UTF-8 than in GBK, so only characters that end
// within the limit in GBK bytes can stay.
Text FitFileSystemLimit(Text name) {
  std::vector<size_t> ends;
  size_t index = 0;
  while (index < name.size()) {
    const size_t next = index + CharLength(name, index);
    if (next > kMaxFolderNameUtf8Bytes) break;
    ends.push_back(next);
    index = next;
  }
  name.resize(index);
  while (!ends.empty() && GbkToUtf8(name).size() > kMaxFolderNameUtf8Bytes) {
    ends.pop_back();
    name.resize(ends.empty() ? 0 : ends.back());
  }
  return name;
}

}  // namespace

Text ArticleFolderName(std::string_view title) {
  Text name;
  name.reserve(title.size());
  for (size_t index = 0; index < title.size();) {
    const auto byte = static_cast<unsigned char>(title[index]);
    if (IsLeadByte(byte) && index + 1 < title.size()) {
      name.append(title.substr(index, 2));  // the trail byte is never one of the signs
      index += 2;
      continue;
    }
    name.push_back(IsForbiddenInFileName(byte) ? ' ' : static_cast<char>(byte));
    ++index;
  }
  name = TrimSpaces(FitFileSystemLimit(TrimSpaces(name)));
  if (name.find_first_not_of('.') == Text::npos) return {};
  return name;
}

}  // namespace yj

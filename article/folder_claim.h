// Which folder an article goes into. Two articles may share a title; each
// folder records the address of the article it holds (as a partial file
// records its own), so that one article never writes over another's pictures.
#pragma once

#include <filesystem>
#include <string>

#include "text/text_operations.h"

namespace yj {

struct ClaimedFolder {
  std::string name;  // the folder name asked for, or "<name> (2)", "<name> (3)", …
  std::filesystem::path path;
  int error = 0;  // errno when no folder could be made or claimed; `path` names the one tried
};

// The folder `name` in `base` when it is free, holds the article at
// `articleAddress`, or holds no record at all (a folder of an earlier version
// of the program); else the first numbered one of these. A folder made or
// taken here is given the record.
ClaimedFolder ClaimArticleFolder(const std::filesystem::path& base, const std::string& name,
                                 const std::string& articleAddress);

}  // namespace yj

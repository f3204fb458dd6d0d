#include "article/folder_claim.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "article/article_folder.h"
#include "net/download/partial_file.h"
#include "text/codepage.h"

namespace yj {
namespace {

// Far more articles of one title than anyone saves: past this the directory is
// full of them and the user had better look.
constexpr int kMaxNumberedFolders = 999;

enum class Claim { kOurs, kTaken, kFailed };

// Makes or takes the folder at `path` for the article; kTaken when another
// article holds it.
Claim TryFolder(const std::filesystem::path& path, const std::string& address, int& error) {
  if (::mkdir(path.c_str(), 0777) != 0) {
    error = errno;
    if (error != EEXIST) return Claim::kFailed;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      error = ENOTDIR;
      return Claim::kFailed;
    }
    const std::optional<PartialOrigin> holder = ReadOrigin(path);
    if (holder) {
      error = 0;
      return holder->url == address ? Claim::kOurs : Claim::kTaken;
    }
  }
  error = WriteOrigin(path, PartialOrigin{address, {}}) ? 0 : (errno != 0 ? errno : EIO);
  return error == 0 ? Claim::kOurs : Claim::kFailed;
}

}  // namespace

ClaimedFolder ClaimArticleFolder(const std::filesystem::path& base, const std::string& name,
                                 const std::string& articleAddress) {
  ClaimedFolder folder;
  for (int number = 1; number <= kMaxNumberedFolders; ++number) {
    folder.name = number == 1 ? name : NumberedFolderName(name, number);
    folder.path = base / folder.name;
    const Claim claim = TryFolder(folder.path, articleAddress, folder.error);
    if (claim != Claim::kTaken) return folder;
  }
  folder.error = EEXIST;
  return folder;
}

}  // namespace yj

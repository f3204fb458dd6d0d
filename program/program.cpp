/*
 * Works out the program directory, the site domain and the window's save folder from the
 * environment and the file system, and creates and releases the shared ProgramState.
 * ProgramDirectory prefers the launcher's variable and otherwise reads /proc/self/exe.
 * WindowSaveDirectory chooses between that directory and a subfolder of the pictures folder.
 * DestroyGlobals uses a weak pointer to learn whether another holder still keeps the state.
 */
#include "program/program.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "article/files.h"

namespace yj {

namespace fs = std::filesystem;

fs::path ProgramDirectory() {
  const char* launcher = std::getenv(kProgramDirectoryVariable);
  std::error_code error;
  if (launcher != nullptr && fs::path(launcher).is_absolute() &&
      fs::is_directory(launcher, error)) {
    return launcher;
  }
  return ExecutableDirectory();
}

fs::path ExecutableDirectory() {
  std::error_code error;
  // The /proc/self/exe link is Linux-only. It resolves to the real executable file, so a symlink
  // used to start the program does not change the result.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::string directory = program.parent_path().string();
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

std::string SiteDomainSetting() {
  const char* value = std::getenv(kSiteDomainVariable);
  if (value == nullptr || *value == '\0') return kDefaultSiteDomain;
  return value;
}

bool IsWritableDirectory(const fs::path& directory) {
  // A zero result from CheckWritableDirectory counts as writable.
  return CheckWritableDirectory(directory) == 0;
}

bool IsSystemProgramDirectory(const fs::path& directory) {
  // The path is normalised first, so "/usr/../home" is not a system path. The prefixes end in "/",
  // so "/opt/yunjing" matches, while "/optical" does not, and neither does "/usr" itself.
  const std::string text = directory.lexically_normal().string();
  for (const char* prefix : {"/usr/", "/opt/"}) {
    if (text.rfind(prefix, 0) == 0) return true;
  }
  return text == "/bin" || text == "/sbin";
}

fs::path WindowSaveDirectory(const fs::path& programDirectory, const fs::path& picturesDirectory) {
  const bool besideTheProgram =
      !IsSystemProgramDirectory(programDirectory) && IsWritableDirectory(programDirectory);
  if (besideTheProgram || picturesDirectory.empty()) return programDirectory;
  const fs::path pictures = picturesDirectory / kPicturesSubfolder;
  std::error_code error;
  fs::create_directories(pictures, error);
  // If the subfolder could not be created or written to, the program directory is used after all.
  return IsWritableDirectory(pictures) ? pictures : programDirectory;
}

std::shared_ptr<ProgramState> CreateGlobals() {
  auto state = std::make_shared<ProgramState>();
  state->siteDomain = SiteDomainSetting();
  const fs::path directory = ProgramDirectory();
  if (!directory.empty()) state->baseDirectory = directory;
  return state;
}

bool DestroyGlobals(std::shared_ptr<ProgramState>& state) {
  // The weak pointer expires only when the reset drops the last owner. A worker still holding a
  // copy keeps it alive, and the function then returns false.
  const std::weak_ptr<ProgramState> watch = state;
  state.reset();
  return watch.expired();
}

}  // namespace yj

/*
 * Builds the shared program state from the environment and the executable's location, and at the
 * end drops the program's own reference, telling the caller whether another holder still keeps the
 * state alive.
 */
#include "app/program.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "text/codepage.h"

namespace yj {

std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // On any error the directory is empty, and CreateGlobals then leaves baseDirectory as
  // ProgramState sets it.
  if (error) return {};
  std::string directory = program.parent_path().string();
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

Text SiteDomainSetting() {
  const char* value = std::getenv(kSiteDomainVariable);
  if (value == nullptr || *value == '\0') return kDefaultSiteDomain;
  return Utf8ToGbkText(value);
}

std::shared_ptr<ProgramState> CreateGlobals() {
  auto state = std::make_shared<ProgramState>();
  state->siteDomain = SiteDomainSetting();
  const std::string directory = ProgramDirectory();
  if (!directory.empty()) state->baseDirectory = directory;
  return state;
}

bool DestroyGlobals(std::shared_ptr<ProgramState>& state) {
  const std::weak_ptr<ProgramState> watch = state;
  state.reset();
  return watch.expired();
}

}  // namespace yj

// The program-wide state: created at start-up, released when the program ends.
#pragma once

#include <filesystem>
#include <memory>

#include "program/program_state.h"

namespace yj {

// Replaces the built-in site domain when set and not empty (UTF-8).
inline constexpr const char* kSiteDomainVariable = "YUNJING_SITE_DOMAIN";

// The folder under the user's pictures folder that an installed window saves into.
inline constexpr const char* kPicturesSubfolder = "云景集";

// Set by `yunjing` for the window program it starts: the directory of `yunjing`
// itself, where a window saves beside "the program".
inline constexpr const char* kProgramDirectoryVariable = "YUNJING_PROGRAM_DIRECTORY";

// The directory of the running executable without a trailing separator; empty
// when it cannot be found.
std::filesystem::path ExecutableDirectory();

// The directory of the program file: for the window program, the directory of
// the `yunjing` that started it (kProgramDirectoryVariable), else the
// executable's own.
std::filesystem::path ProgramDirectory();

// The domain an accepted address must contain: YUNJING_SITE_DOMAIN, else
// kDefaultSiteDomain.
std::string SiteDomainSetting();

// True when a file can be created in `directory` (tried, not guessed from the mode
// bits: a read-only mount or an access list says no even to a privileged user).
bool IsWritableDirectory(const std::filesystem::path& directory);

// True for the directories of installed programs (/usr/..., /opt/..., /bin,
// /sbin): no place for pictures, even for a user who may write there.
bool IsSystemProgramDirectory(const std::filesystem::path& directory);

// Where the window saves the article folders: beside the program when that
// directory can be written to and is no system directory; otherwise (an
// installed program) in `picturesDirectory`/云景集, created when missing. When
// neither works the program directory stays, and the harvest reports why
// nothing can be written there.
std::filesystem::path WindowSaveDirectory(const std::filesystem::path& programDirectory,
                                          const std::filesystem::path& picturesDirectory);

// The socket objects, the empty picture list and the counters at zero; the site
// domain from SiteDomainSetting and the program directory as base directory.
std::shared_ptr<ProgramState> CreateGlobals();

// Gives up the program's hold on the state. When no worker thread holds it any
// more the state goes at once, its socket closed; a worker still running keeps
// what it uses until it ends. True when the state was released completely.
bool DestroyGlobals(std::shared_ptr<ProgramState>& state);

}  // namespace yj

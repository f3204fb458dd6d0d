// The program-wide state: created at start-up, released when the program ends.
#pragma once

#include <memory>
#include <string>

#include "queue/program_state.h"

namespace yj {

// Replaces the built-in site domain when set and not empty (UTF-8).
inline constexpr const char* kSiteDomainVariable = "YUNJING_SITE_DOMAIN";

// The directory of the program file as a native (UTF-8) path without a trailing
// separator; empty when it cannot be found.
std::string ProgramDirectory();

// The domain an accepted address must contain: YUNJING_SITE_DOMAIN, else
// kDefaultSiteDomain.
Text SiteDomainSetting();

// The socket objects, the empty picture list and the counters at zero; the site
// domain from SiteDomainSetting and the program directory as base directory.
std::shared_ptr<ProgramState> CreateGlobals();

// Gives up the program's hold on the state. When no worker thread holds it any
// more the state goes at once, its socket closed; a worker still running keeps
// what it uses until it ends. True when the state was released completely.
bool DestroyGlobals(std::shared_ptr<ProgramState>& state);

}  // namespace yj

// The files a finished run leaves beside the pictures: the offline album
// (index.html) and, when asked for, the metadata file <folder>/<folder>.json.
#pragma once

#include "program/program_state.h"
#include "program/window_port.h"

namespace yj {

// Writes what the settings ask for into the article folder; a file that cannot
// be written is reported through Notice with the reason, and the run ends as it
// would have.
void WriteRunFiles(const ProgramState& state, WindowPort& window);

}  // namespace yj

// The window program from start to end.
#pragma once

namespace yj {

// Start-up in this order: the program directory becomes the current directory,
// the program-wide state is created (and released again when the program ends),
// the socket session starts, the main window is shown and the event loop runs
// until the window is closed. Worker threads still running then are not waited
// for: the process ends at once, without running static destructors under them.
// Returns the event loop's result.
int RunWindow(int argc, char** argv);

}  // namespace yj

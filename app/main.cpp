#include "cli/command_line.h"
#include "cli/window_launcher.h"

// With arguments the program saves articles without a window; without, it
// becomes the window program.
int main(int argc, char** argv) {
  if (const auto status = yj::RunCommandLine(argc, argv)) return *status;
  return yj::StartWindowProgram(argc, argv);
}

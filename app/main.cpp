#include "app/command_line.h"
#include "app/window_main.h"

// With arguments the program saves an article without a window; without, it is the window.
int main(int argc, char** argv) {
  if (const auto status = yj::RunCommandLine(argc, argv)) return *status;
  return yj::RunWindow(argc, argv);
}

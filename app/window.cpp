#include "gui/window_main.h"

// The window program, started by `yunjing` without arguments.
int main(int argc, char** argv) {
  return yj::RunWindow(argc, argv);
}

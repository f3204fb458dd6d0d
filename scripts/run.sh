#!/usr/bin/env bash
# Sets up, builds and starts the program: the window when a display is available,
# otherwise the bundled demo article, saved headless into ./demo-output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
scripts/build.sh build-run -DYUNJING_BUILD_TESTS=OFF -DYUNJING_BUILD_BENCH=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build-run/app/yunjing
fi
echo "No display: saving the bundled demo article into ./demo-output"
exec build-run/app/yunjing --demo --dir demo-output

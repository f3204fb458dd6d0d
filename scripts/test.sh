#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, a build without the
# window, an AddressSanitizer and UndefinedBehaviorSanitizer build, and a
# ThreadSanitizer build of the harvest and queue tests, then a short run of
# every fuzz target and the Debian package. Warnings are errors; any failure or
# sanitizer report fails the run. The benchmarks are not built here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# The sanitizer builds compile at -O1 with line tables only: the checks need
# no more, and they compile faster than at -O2 with full debug information.
sanitizer_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
section() { echo "== $1 (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

section "normal build"
scripts/build.sh build -DYUNJING_WERROR=ON -DYUNJING_BUILD_TESTS=ON -DYUNJING_BUILD_BENCH=OFF -DYUNJING_BUILD_APP=ON
ctest --test-dir build --output-on-failure --parallel "$jobs"

section "the command line alone: a build without the window (no Qt Widgets)"
TARGETS="yunjing cli_tests harvest_tests program_tests" \
  scripts/build.sh build-nowindow -DYUNJING_WERROR=ON -DYUNJING_BUILD_TESTS=ON -DYUNJING_BUILD_BENCH=OFF -DYUNJING_BUILD_APP=OFF
ctest --test-dir build-nowindow --output-on-failure --parallel "$jobs" -L 'cli|harvest|program'

section "AddressSanitizer + UndefinedBehaviorSanitizer build"
scripts/build.sh build-asan "${sanitizer_flags[@]}" -DYUNJING_WERROR=ON -DYUNJING_SANITIZE=ON -DYUNJING_BUILD_TESTS=ON -DYUNJING_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

section "ThreadSanitizer build (harvest and queue)"
TARGETS="harvest_tests queue_tests" scripts/build.sh build-tsan "${sanitizer_flags[@]}" -DYUNJING_WERROR=ON -DYUNJING_TSAN=ON -DYUNJING_BUILD_TESTS=ON -DYUNJING_BUILD_BENCH=OFF -DYUNJING_BUILD_APP=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L 'harvest|queue'

section "libFuzzer smoke runs (longer searches: scripts/fuzz.sh SECONDS)"
scripts/fuzz.sh --smoke

section "Debian package built and its contents checked"
scripts/package.sh --check

section "all tests passed"

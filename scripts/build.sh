#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> [cmake options...]
# TARGETS, when set, names the targets to build (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$folder" --parallel "$(nproc)" ${TARGETS:+--target $TARGETS}

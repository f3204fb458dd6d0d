#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
#   setup.sh          what building, running and testing need (scripts/test.sh)
#   setup.sh --run    only what building and running the program needs (scripts/run.sh)
#   setup.sh --bench  the test set and what the benchmarks against curl and wget need
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libssl-dev libjpeg-dev
  libcli11-dev libcpp-httplib-dev libidn2-dev nlohmann-json3-dev libsqlite3-dev libexiv2-dev
  libxml2-dev fonts-noto-cjk
)
if [ "${1:-}" != "--run" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev nghttp2-server python3 openssl
    clang libclang-rt-14-dev
    zsh fish
    xvfb xauth
    desktop-file-utils dpkg-dev file
  )
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(nginx-light curl wget time)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
  { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }

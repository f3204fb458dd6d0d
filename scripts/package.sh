#!/bin/bash
# Builds the Debian package yunjing_<version>_amd64.deb: an optimised build of
# the program alone in build-package/ (-O2 with the flags of the test builds,
# so their compiled objects are reused from ccache; the installed programs are
# stripped), then cpack. Dependencies are read from the
# binary by dpkg-shlibdeps (dpkg-dev).
#
#   scripts/package.sh           build the package; prints its path
#   scripts/package.sh --check   build it, then check its file list and its
#                                control fields with dpkg-deb
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 64 ;;
esac

build=build-package
jobs=${JOBS:-2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYUNJING_WERROR=ON \
  -DYUNJING_BUILD_TESTS=OFF -DYUNJING_BUILD_BENCH=OFF -DYUNJING_SANITIZE=OFF -DYUNJING_TSAN=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target yunjing
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls -t "$build"/yunjing_*_amd64.deb | head -1)
echo "$package"
$check || exit 0

fail() { echo "package check: $*" >&2; exit 1; }

# The files, as the install rules put them under /usr (directories left out).
listing=$(dpkg-deb -c "$package")
actual=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | sort)
expected=$(sort packaging/installed_files.txt)
if [[ $actual != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "file list differs from packaging/installed_files.txt (< expected, > in the package)"
fi
grep -q '^-rwxr-xr-x .* \./usr/bin/yunjing$' <<<"$listing" || fail "usr/bin/yunjing is not executable"

field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == yunjing ]] || fail "Package is $(field Package)"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is $(field Architecture)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
description=$(field Description)
summary=$(head -1 <<<"$description")
[[ $(grep -cF "$summary" <<<"$description") == 1 ]] || fail "the summary is repeated: $description"
[[ $description != *";"* ]] || fail "the description holds a stray ';': $description"
depends=$(field Depends)
for library in libqt6widgets6 libcurl4 libpcre2-16-0 libsqlite3-0 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# The binary in the package starts and knows its version.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch"
version=$("$scratch/usr/bin/yunjing" --version) || fail "the packaged program does not start"
[[ $version == "yunjing "* ]] || fail "the packaged program says: $version"
[[ -s $scratch/usr/share/doc/yunjing/copyright ]] || fail "no usr/share/doc/yunjing/copyright"
head -1 "$scratch/usr/share/doc/yunjing/copyright" | grep -q '^Format: ' ||
  fail "the copyright file is not in the machine-readable form"
gzip -t "$scratch/usr/share/man/man1/yunjing.1.gz" || fail "the manual page is not compressed"
categories=$(sed -n 's/^Categories=//p' "$scratch/usr/share/applications/yunjing.desktop")
main=0
for category in ${categories//;/ }; do
  case $category in
    AudioVideo | Audio | Video | Development | Education | Game | Graphics | Network | Office | \
      Science | Settings | System | Utility) main=$((main + 1)) ;;
  esac
done
[[ $main == 1 ]] || fail "the desktop entry has $main main categories: $categories"
validation=$(desktop-file-validate "$scratch/usr/share/applications/yunjing.desktop" 2>&1) ||
  fail "the desktop entry is not valid: $validation"
[[ $validation != *error:* ]] || fail "the desktop entry is not valid: $validation"
completion=$(bash -c "source '$scratch/usr/share/bash-completion/completions/yunjing' && complete -p yunjing") ||
  fail "bash does not take the packaged completion"
[[ $completion == *"_yunjing yunjing" ]] || fail "the packaged completion says: $completion"
echo "package check passed: $(field Version), Depends: $depends"

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang++ (address and
# undefined-behaviour checks on) in build-fuzz/ and runs each one for a fixed
# time, failing when any of them finds a crash or a broken invariant.
#
#   scripts/fuzz.sh --smoke     about 10 seconds per target (the test run uses this)
#   scripts/fuzz.sh 600         ten minutes per target, for a longer search
#   scripts/fuzz.sh             60 seconds per target
#
# Each target starts from the seeds committed in fuzz/corpus/<target>/, copied
# into build-fuzz/corpus/<target>/, where what the fuzzer learns accumulates
# from run to run; the committed seeds are never written. An input that makes a
# target fail is saved as build-fuzz/artifacts/<target>-crash-...; run the
# target on that file alone to see the failure again:
#   build-fuzz/fuzz/<target> build-fuzz/artifacts/<target>-crash-...
set -u

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds=60
case "${1:-}" in
  --smoke) seconds=10 ;;
  "") ;;
  *[!0-9]* | 0)
    echo "usage: scripts/fuzz.sh [--smoke|SECONDS]" >&2
    exit 64
    ;;
  *) seconds="$1" ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzz targets skipped (apt-get install clang libclang-rt-14-dev)"
  exit 0
fi

targets=(text_fuzz regex_fuzz address_cookie_fuzz address_fuzz answer_head_fuzz harvest_fuzz
  page_decode_fuzz character_references_fuzz)

# -O1 with line tables: what libFuzzer's own guide uses, and quicker to build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++ -DYUNJING_FUZZ=ON -DYUNJING_BUILD_APP=OFF \
  -DYUNJING_BUILD_TESTS=OFF -DYUNJING_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" --parallel 2 --target "${targets[@]}" || exit 1

mkdir -p "$build/artifacts"
failed=()
total=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp -n "$root/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null
  log="$build/$target.log"
  echo "fuzz: $target for ${seconds}s"
  # -timeout: one input may take a few seconds where a pattern runs into the
  # engine's work limits; anything far beyond that counts as a hang.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  total=$((total + ${runs:-0}))
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz: $target FAILED after ${runs:-?} runs (log: $log)"
    grep -E "invariant broken|ERROR: |SUMMARY: |Test unit written" "$log" | head -n 5
  else
    echo "fuzz: $target ok, ${runs:-?} runs"
  fi
done

echo "fuzz: ${total} runs in all"
if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzz: failures in ${failed[*]}"
  exit 1
fi

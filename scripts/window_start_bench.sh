#!/bin/bash
# How fast the window appears: starts the program RUNS times on a private Xvfb
# display and reports the median, lowest and highest time from the process's
# start to the window's first expose, and the processor time used by then.
#
#   scripts/window_start_bench.sh [program] [runs]
#
# The program (default build/app/yunjing) reports its own times when
# YUNJING_START_REPORT is set (see app/window_start_report.h); with "quit" it
# ends right after its first expose. Wall times depend on how busy the machine
# is; the processor time hardly does.
set -euo pipefail

program=${1:-build/app/yunjing}
runs=${2:-21}
[[ -x $program ]] || { echo "no program at $program (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }

# A free display number: the first without a lock file.
display=70
while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

export DISPLAY=":$display" YUNJING_START_REPORT=quit XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}
# One run first, so that every measured run finds the files in the page cache.
"$program" >/dev/null 2>&1 || true

results=$(mktemp)
for _ in $(seq "$runs"); do
  "$program" 2>&1 >/dev/null | awk '$2 == "exposed" { print $3, $5 }' >>"$results"
done

summary() {  # column name
  sort -n -k"$1" "$results" | awk -v column="$1" -v name="$2" '
    { value[NR] = $column }
    END {
      if (NR == 0) { print "no window appeared" > "/dev/stderr"; exit 1 }
      middle = (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
      printf "%-36s median %6.1f ms  lowest %6.1f  highest %6.1f  (%d runs)\n",
             name, middle, value[1], value[NR], NR
    }'
}
echo "window start of $program on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
summary 1 "process start to first expose:"
summary 2 "processor time by then:"
rm -f "$results"

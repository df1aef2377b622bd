#!/usr/bin/env bash
# Benchmark: intscan on the real interrupt list and on a list ten times its
# size, in interleaved runs with grep -c '^--------' on the same file; a run
# on a pseudo-terminal against a run on pipes; the peak memory of each run.
#
# Standard output of intscan goes to /dev/null, grep's to a file: GNU grep
# notices an output of /dev/null and stops at its first match, which would
# time nothing of its scan.
#   bash bench/intscan.sh [LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev python3 time

out=$PWD/bench/out/scan
. bench/lists.sh "${1:-}" intscan
intscan=$PWD/build-bench/intscan/intscan

for size in x1 x10; do
  export KARVOPATH=$out/$size
  file=$KARVOPATH/INTLIST/INTERRUP.LST
  echo "== $size: $(stat -c %s "$file") bytes"
  python3 bench/interleave.py 40 "intscan=$intscan" "grep=grep -c ^-------- $file >$out/grep.out"
  echo "-- on a terminal and on pipes"
  python3 bench/terminal.py 20 "$intscan"
  /usr/bin/time -f "peak memory of intscan ($size): %M KiB" "$intscan" >/dev/null 2>"$out/time" || true
  tail -n 1 "$out/time"
done

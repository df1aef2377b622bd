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

list=${1:-../shared/data/intlist/INTERRUP.LST}
[ -f "$list" ] || { echo "no interrupt list at $list" >&2; exit 1; }

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target intscan >/dev/null
intscan=$PWD/build-bench/intscan/intscan

out=$PWD/bench/out
rm -rf "$out/scan" && mkdir -p "$out/scan/x1/INTLIST" "$out/scan/x10/INTLIST" "$out/scan/drives"
cp "$list" "$out/scan/x1/INTLIST/INTERRUP.LST"
for i in $(seq 10); do cat "$list"; done > "$out/scan/x10/INTLIST/INTERRUP.LST"
export KARVO_DRIVES=$out/scan/drives

for size in x1 x10; do
  export KARVOPATH=$out/scan/$size
  file=$KARVOPATH/INTLIST/INTERRUP.LST
  echo "== $size: $(stat -c %s "$file") bytes"
  python3 bench/interleave.py 40 "intscan=$intscan" "grep=grep -c ^-------- $file >$out/scan/grep.out"
  echo "-- on a terminal and on pipes"
  python3 bench/terminal.py 20 "$intscan"
  /usr/bin/time -f "peak memory of intscan ($size): %M KiB" "$intscan" >/dev/null 2>"$out/scan/time" || true
  tail -n 1 "$out/scan/time"
done

#!/usr/bin/env bash
# Benchmark: intscan on the real interrupt list and on a list ten times its
# size, side by side with grep -c '^--------' on the same file. Also the peak
# memory of each intscan run.
#
# Standard output of intscan goes to /dev/null. grep's goes to a pipe that
# hyperfine drains: GNU grep notices an output of /dev/null and stops at its
# first match, which would time nothing of its scan (its one line of output
# costs nothing in a pipe).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev hyperfine time

list=${1:-../shared/data/intlist/INTERRUP.LST}
[ -f "$list" ] || { echo "no interrupt list at $list" >&2; exit 1; }

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target intscan >/dev/null
intscan=$PWD/build-bench/intscan/intscan

out=$PWD/bench/out
rm -rf "$out" && mkdir -p "$out/x1/INTLIST" "$out/x10/INTLIST" "$out/drives"
cp "$list" "$out/x1/INTLIST/INTERRUP.LST"
for i in $(seq 10); do cat "$list"; done > "$out/x10/INTLIST/INTERRUP.LST"
export KARVO_DRIVES=$out/drives

for size in x1 x10; do
  file=$out/$size/INTLIST/INTERRUP.LST
  echo "== $size: $(stat -c %s "$file") bytes"
  KARVOPATH=$out/$size hyperfine -N --output=null --warmup 10 --runs 60 --export-csv "$out/$size-intscan.csv" \
    -n intscan "$intscan"
  hyperfine -N --output=pipe --warmup 10 --runs 60 --export-csv "$out/$size-grep.csv" \
    -n grep "grep -c ^-------- $file"
  tail -q -n 1 "$out/$size-intscan.csv" "$out/$size-grep.csv" > "$out/$size.csv"
  awk -F, '{mean[$1]=$2; median[$1]=$4; low[$1]=$7} END {printf "ratio intscan/grep (%s): %.2f on the medians, %.2f on the means, %.2f on the fastest runs\n", "'"$size"'", median["intscan"]/median["grep"], mean["intscan"]/mean["grep"], low["intscan"]/low["grep"]}' \
    "$out/$size.csv"
  KARVOPATH=$out/$size /usr/bin/time -f "peak memory of intscan ($size): %M KiB" "$intscan" >/dev/null 2>"$out/$size.time" || true
  tail -n 1 "$out/$size.time"
done

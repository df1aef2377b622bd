#!/usr/bin/env bash
# Benchmark: intshow looking an entry up (21/4C) and searching the titles
# ("version") on the real interrupt list and on a list ten times its size,
# in interleaved runs with grep -c '^--------' on the same list (its output
# to a file: GNU grep stops at the first match when its output is
# /dev/null). Also the peak memory of intshow, and the cost of reading every
# record through the index access.
#   bash bench/intshow.sh [LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev python3 time

out=$PWD/bench/out/show
. bench/lists.sh "${1:-}" intscan intshow
intscan=$PWD/build-bench/intscan/intscan
intshow=$PWD/build-bench/intshow/intshow

for size in x1 x10; do
  export KARVOPATH=$out/$size
  file=$KARVOPATH/INTLIST/INTERRUP.LST
  "$intscan" >/dev/null 2>&1
  echo "== $size: $(stat -c %s "$file") bytes, $(( ($(stat -c %s "$KARVOPATH/INTLIST/INTERRUP.IDX") - 4) / 105 )) entries"
  python3 bench/interleave.py 40 "intshow 21/4C=$intshow 21/4C" "intshow -s version=$intshow -s version" \
    "intshow -l (every record)=$intshow -l" "grep=grep -c ^-------- $file >$out/grep.out"
  /usr/bin/time -f "peak memory of intshow 21/4C ($size): %M KiB" "$intshow" 21/4C >/dev/null 2>"$out/time" || true
  tail -n 1 "$out/time"
  /usr/bin/time -f "peak memory of intshow -s version ($size): %M KiB" "$intshow" -s version >/dev/null 2>"$out/time" || true
  tail -n 1 "$out/time"
done

#!/usr/bin/env bash
# Benchmark: intshow on the real interrupt list and on a list ten times its
# size, in interleaved runs with grep -c '^--------' on the same list (its
# output to a file: GNU grep stops at the first match when its output is
# /dev/null). Lookups (an entry in full, a covering match, a table) aim at
# no more than half of grep's time; the row queries (-s, -l, an interrupt's
# rows), which verify every row shown in one walk through the list, at no
# more than grep's. Then the peak memory of each (aim: 4 MB).
#   bash bench/intshow.sh [LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev python3 time

out=$PWD/bench/out/show
. bench/lists.sh "${1:-}" intscan intshow
intscan=$PWD/build-bench/intscan/intscan
intshow=$PWD/build-bench/intshow/intshow

queries=("21/4C" "21/AX=4C00h" "#01395" "-s version" "-l" "21")
for size in x1 x10; do
  export KARVOPATH=$out/$size
  file=$KARVOPATH/INTLIST/INTERRUP.LST
  "$intscan" >/dev/null 2>&1
  echo "== $size: $(stat -c %s "$file") bytes, $(( ($(stat -c %s "$KARVOPATH/INTLIST/INTERRUP.IDX") - 4) / 105 )) entries"
  runs=()
  for q in "${queries[@]}"; do runs+=("intshow ${q//=/:}=$intshow $q"); done
  python3 bench/interleave.py 40 "${runs[@]}" "grep=grep -c ^-------- $file >$out/grep.out"
  if [ -x /usr/bin/time ]; then
    for q in "${queries[@]}"; do
      # shellcheck disable=SC2086
      /usr/bin/time -f "peak memory of intshow $q ($size): %M KiB" "$intshow" $q >/dev/null 2>"$out/time" || true
      tail -n 1 "$out/time"
    done
  fi
done

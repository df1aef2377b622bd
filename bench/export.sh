#!/usr/bin/env bash
# Benchmark: intshow --export (SQLite, CSV, JSON) and --docset on the real
# lists (aim: 3 s and 100 MB each), and intshow --json lookups in
# interleaved runs with grep -c '^--------' on the same list (aim: half of
# grep's time, as the text lookups).
#   bash bench/export.sh [FOLDER OF THE LISTS]   (default ../shared/data/intlist)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev nlohmann-json3-dev libsqlite3-dev libncurses-dev python3 time

lists=${1:-../shared/data/intlist}
out=$PWD/bench/out/export
rm -rf "$out"
mkdir -p "$out/karvo/INTLIST"
cp "$lists"/*.LST "$out/karvo/INTLIST/"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j2 --target intscan intshow >/dev/null
intscan=$PWD/build-bench/intscan/intscan
intshow=$PWD/build-bench/intshow/intshow
export KARVOPATH=$out/karvo
"$intscan" >/dev/null 2>&1
file=$KARVOPATH/INTLIST/INTERRUP.LST
echo "== $(stat -c %s "$file") bytes, $(( ($(stat -c %s "$KARVOPATH/INTLIST/INTERRUP.IDX") - 4) / 105 )) entries"

for run in 1 2 3; do
  for what in karvo.sqlite karvo.csv karvo.json; do
    /usr/bin/time -f "--export $what: %e s wall, %U+%S s processor, %M KiB peak" \
      "$intshow" --export "$out/$what" >/dev/null 2>"$out/time"
    tail -n 1 "$out/time"
  done
  if "$intshow" --help | grep -q -- --docset; then
    /usr/bin/time -f "--docset: %e s wall, %U+%S s processor, %M KiB peak" \
      "$intshow" --docset "$out/docset" >/dev/null 2>"$out/time"
    tail -n 1 "$out/time"
  fi
done
ls -l "$out"/karvo.*

python3 bench/interleave.py 30 "json 21/4C=$intshow --json 21/4C" "text 21/4C=$intshow 21/4C" \
  "json #01395=$intshow --json #01395" "grep=grep -c ^-------- $file >$out/grep.out"
/usr/bin/time -f "peak memory of intshow --json 21/4C: %M KiB" "$intshow" --json 21/4C >/dev/null 2>"$out/time"
tail -n 1 "$out/time"

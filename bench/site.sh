#!/usr/bin/env bash
# Benchmark: intshow --html, the whole offline site of the real interrupt
# list and its six companion lists (goal: at most 3 s and 60 MB). Five runs
# into a fresh folder and five that replace the site written before; wall
# time, processor time and peak memory of each, from /usr/bin/time.
#   bash bench/site.sh [LISTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev time

lists=${1:-../shared/data/intlist}
[ -f "$lists/INTERRUP.LST" ] || { echo "no interrupt list in $lists" >&2; exit 1; }
out=$PWD/bench/out/site
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target intshow >/dev/null
intshow=$PWD/build-bench/intshow/intshow
rm -rf "$out" && mkdir -p "$out/root/INTLIST" "$out/drives"
cp "$lists"/*.LST "$out/root/INTLIST/"
export KARVOPATH=$out/root KARVO_DRIVES=$out/drives
echo "== lists: $(cd "$out/root/INTLIST" && ls | tr '\n' ' ')($(cat "$out"/root/INTLIST/*.LST | wc -c) bytes)"
for kind in fresh replacing; do
  for run in 1 2 3 4 5; do
    [ "$kind" = fresh ] && rm -rf "$out/site"
    /usr/bin/time -f "$kind: %e s wall, %U s user, %S s system, peak memory %M KiB" \
      "$intshow" --html "$out/site" >/dev/null 2>"$out/time"
    tail -n 1 "$out/time"
  done
done
echo "== site: $(ls "$out/site" | wc -l) files, $(du -sk "$out/site" | cut -f1) KiB"

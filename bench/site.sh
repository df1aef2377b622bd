#!/usr/bin/env bash
# Benchmark: intshow --html, the whole offline site of the real interrupt
# list and its six companion lists (goal: at most 3 s and 60 MB). Five runs
# into a fresh folder and five that replace the site written before; wall
# time, processor time and peak memory of each, from /usr/bin/time. Then
# the same lists with the interrupt list ten times over, three runs of each
# size in turn: the ratios of their medians (goals: 12x the time, 4x the
# memory).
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

# The interrupt list ten times over, beside the real one.
mkdir -p "$out/x10/INTLIST"
cp "$lists"/*.LST "$out/x10/INTLIST/"
for i in $(seq 10); do cat "$lists/INTERRUP.LST"; done > "$out/x10/INTLIST/INTERRUP.LST"
for run in 1 2 3; do
  for size in x1 x10; do
    root=$out/root
    [ "$size" = x10 ] && root=$out/x10
    rm -rf "$out/site-$size"
    KARVOPATH=$root /usr/bin/time -f "%e %U %S %M" "$intshow" --html "$out/site-$size" >/dev/null 2>"$out/time"
    echo "$size $(tail -n 1 "$out/time")" >>"$out/scale"
  done
done
python3 - "$out/scale" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    size, wall, user, system, peak = line.split()
    runs.setdefault(size, []).append((float(wall), float(user) + float(system), int(peak)))
med = {s: [statistics.median(r[i] for r in v) for i in range(3)] for s, v in runs.items()}
for s in ("x1", "x10"):
    print("== %s: median %.2f s wall, %.2f s processor, peak memory %d KiB" % (s, med[s][0], med[s][1], med[s][2]))
print("== x10 against x1: %.1fx the wall time, %.1fx the processor time, %.1fx the peak memory"
      % (med["x10"][0] / med["x1"][0], med["x10"][1] / med["x1"][1], med["x10"][2] / med["x1"][2]))
PY
rm -f "$out/scale"

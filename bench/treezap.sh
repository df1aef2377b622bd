#!/usr/bin/env bash
# Benchmark: treezap '*.BAK' on a tree of 300,000 files in 3,000 leaf
# directories, half of them matching, against find . -name '*.BAK' -print
# -delete on an identical tree; then treezap --dry-run '*.BAK' against the
# same find; console output to /dev/null. Each run gets a fresh tree.
#   bash bench/treezap.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev hyperfine time findutils

runs=${1:-5}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target treezap >/dev/null
treezap=$PWD/build-bench/treezap/treezap

out=$PWD/bench/out/tree
rm -rf "$out" && mkdir -p "$out"
# The model tree: 10 top folders of 10 folders of 30 folders (3,000 leaves and
# 110 more), 100 files in each leaf, every other one *.BAK.
model=$out/model
mkdir -p "$model"
(
  cd "$model"
  for a in $(seq 10); do for b in $(seq 10); do for c in $(seq 30); do
    d=D$a/E$b/F$c
    mkdir -p "$d"
    (cd "$d" && for f in $(seq 50); do : > "K$f.TXT"; : > "Z$f.BAK"; done)
  done; done; done
)
echo "model tree: $(find "$model" -type f | wc -l) files in $(find "$model" -mindepth 1 -type d | wc -l) directories"

ratio() {
  awk -F, -v a="$2" -v b="$3" 'NR>1 {mean[$1]=$2; median[$1]=$4} END {printf "ratio %s/%s: %.2f on the medians, %.2f on the means\n", a, b, median[a]/median[b], mean[a]/mean[b]}' "$1"
}

hyperfine --runs "$runs" --warmup 1 --export-csv "$out/zap.csv" \
  --prepare "rm -rf $out/work && cp -a $model $out/work && sync" \
  -n treezap "cd $out/work && $treezap '*.BAK' 2>/dev/null" \
  -n find "cd $out/work && find . -name '*.BAK' -print -delete >/dev/null" \
  -n dry-run "cd $out/work && $treezap --dry-run '*.BAK' 2>/dev/null"
ratio "$out/zap.csv" treezap find
ratio "$out/zap.csv" dry-run find

for args in "'*.BAK'" "--dry-run '*.BAK'"; do
  rm -rf "$out/work" && cp -a "$model" "$out/work"
  (cd "$out/work" && eval /usr/bin/time -f "\"peak memory of treezap $args: %M KiB\"" "$treezap" "$args" 2>&1 >/dev/null | tail -n 1)
done
rm -rf "$out/work"

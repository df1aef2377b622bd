#!/usr/bin/env bash
# Benchmark: treezap '*.BAK' on a tree of 100,000 files in 1,000 directories,
# half of them matching, against find . -name '*.BAK' -print -delete on an
# identical tree; console output to /dev/null. Each run gets a fresh tree.
#   bash bench/treezap.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev hyperfine time findutils

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target treezap >/dev/null
treezap=$PWD/build-bench/treezap/treezap

out=$PWD/bench/out/tree
rm -rf "$out" && mkdir -p "$out"
# The model tree: 10 top folders of 10 folders of 10 folders (1,000 leaves and
# 110 more), 100 files in each leaf, every other one *.BAK.
model=$out/model
mkdir -p "$model"
(
  cd "$model"
  for a in $(seq 10); do for b in $(seq 10); do for c in $(seq 10); do
    d=D$a/E$b/F$c
    mkdir -p "$d"
    (cd "$d" && for f in $(seq 50); do : > "K$f.TXT"; : > "Z$f.BAK"; done)
  done; done; done
)
echo "model tree: $(find "$model" -type f | wc -l) files in $(find "$model" -mindepth 1 -type d | wc -l) directories"

hyperfine --runs 10 --warmup 1 --export-csv "$out/zap.csv" \
  --prepare "rm -rf $out/work && cp -a $model $out/work" \
  -n treezap "cd $out/work && $treezap '*.BAK' 2>/dev/null" \
  -n find "cd $out/work && find . -name '*.BAK' -print -delete >/dev/null"
awk -F, 'NR>1 {mean[$1]=$2; median[$1]=$4} END {printf "ratio treezap/find: %.2f on the medians, %.2f on the means\n", median["treezap"]/median["find"], mean["treezap"]/mean["find"]}' "$out/zap.csv"

rm -rf "$out/work" && cp -a "$model" "$out/work"
(cd "$out/work" && /usr/bin/time -f "peak memory of treezap: %M KiB" "$treezap" '*.BAK' 2>&1 >/dev/null | tail -n 1)
rm -rf "$out/work"

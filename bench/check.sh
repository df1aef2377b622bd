#!/usr/bin/env bash
# Benchmark: intshow --check of the real interrupt list and its six companion
# lists (goal: at most 1 s) and intshow --diff of two releases of them
# (goal: at most 2 s): the lists against a copy with an entry added, one
# removed, one changed, one moved and a table changed, and against
# themselves. Interleaved runs with cat of the same files (the cost of
# reading them), then the peak memory of each.
#   bash bench/check.sh [LISTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev python3 time

lists=${1:-../shared/data/intlist}
[ -f "$lists/INTERRUP.LST" ] || { echo "no interrupt list in $lists" >&2; exit 1; }
out=$PWD/bench/out/check
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKARVO_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target intshow >/dev/null
intshow=$PWD/build-bench/intshow/intshow
rm -rf "$out" && mkdir -p "$out/old" "$out/new" "$out/drives"
cp "$lists"/*.LST "$out/old/" && cp "$lists"/*.LST "$out/new/" && chmod u+w "$out"/old/* "$out"/new/*
export KARVO_DRIVES=$out/drives
# The new release: five changes to the interrupt list.
python3 - "$out/new/INTERRUP.LST" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, "rb").read().split(b"\r\n")
seps = [i for i, l in enumerate(lines) if l.startswith(b"--------")] + [len(lines)]
def section(title):
    k = next(k for k, i in enumerate(seps[:-1]) if lines[i + 1].startswith(title))
    return seps[k], seps[k + 1]
removed = section(b"INT 21 - DOS 1+ - GET SYSTEM DATE")
changed = section(b"INT 21 - DOS 1+ - GET SYSTEM TIME")
moved = section(b"INT 10 - VIDEO - SET VIDEO MODE")
table = next(i for i, l in enumerate(lines) if b"(Table 01395)" in l)
lines[changed[0] + 3] += b" (changed)"
lines[table + 1] += b" (changed)"
added = [b"--------D-21F7---------------------------", b"INT 21 - BENCH - A NEW FUNCTION", b"\tAH = F7h", b""]
out = []
for i, l in enumerate(lines):
    if removed[0] <= i < removed[1]:
        if i == removed[0]:
            out += added
        continue
    if moved[0] <= i < moved[1]:
        continue
    out.append(l)
at = next(i for i, l in enumerate(out) if l.startswith(b"--------") and l[10:12] == b"2F")
out[at:at] = lines[moved[0]:moved[1]]
open(path, "wb").write(b"\r\n".join(out))
PY
echo "== lists: $(cd "$out/old" && ls | tr '\n' ' ')($(cat "$out"/old/*.LST | wc -c) bytes)"
"$intshow" --check "$out/old" | tail -n 1 || true
"$intshow" --diff "$out/old" "$out/new" | sed -n '1,/^$/p' || true
python3 bench/interleave.py 20 "check=$intshow --check $out/old" "diff=$intshow --diff $out/old $out/new" \
  "diff-same=$intshow --diff $out/old $out/old" "cat=cat $(echo "$out"/old/*.LST)"
for args in "--check $out/old" "--diff $out/old $out/new"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f "intshow ${args%% *}: %e s wall, %U s user, %S s system, peak memory %M KiB" \
    "$intshow" $args >/dev/null 2>"$out/time" || true
  tail -n 1 "$out/time"
done

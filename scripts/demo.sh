#!/usr/bin/env bash
# Builds intscan and treezap, then runs them on the project's own sample data:
# intscan indexes samples/INTLIST/INTERRUP.LST (copied into build/sample, the
# KARVOPATH of this run) and the index is listed; treezap clears the *.BAK
# files of a small demonstration tree in build/demo-tree.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev

cmake -S . -B build -DKARVO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

export KARVOPATH="$PWD/build/sample"
export KARVO_DRIVES="$PWD/build/drives"   # drive C: of the debug log
rm -f "$KARVOPATH/INTLIST/INTERRUP.IDX"
echo "== intscan, KARVOPATH=$KARVOPATH"
./build/intscan/intscan
echo "== the index it built, listed with idxlist"
./build/intscan/idxlist 2>/dev/null

echo
echo "== treezap '*.BAK' in build/demo-tree"
rm -rf build/demo-tree
mkdir -p build/demo-tree/SUB1 build/demo-tree/SUB2/DEEP
touch build/demo-tree/A.BAK build/demo-tree/KEEP.TXT build/demo-tree/SUB1/X.BAK \
      build/demo-tree/SUB2/Y.bak build/demo-tree/SUB2/DEEP/Z.BAK build/demo-tree/SUB2/NOTES.TXT
(cd build/demo-tree && ../treezap/treezap '*.BAK')
echo "== what is left"
(cd build/demo-tree && find . | sort)

#!/usr/bin/env bash
# Builds intscan, intshow and treezap, then runs them on the project's own
# sample data: intscan indexes samples/INTLIST/INTERRUP.LST (copied into
# build-demo/sample, the KARVOPATH of this run, with its companion lists),
# intshow lists the index, looks an entry and companion entries up and writes
# the offline site; treezap clears the *.BAK files of a small demonstration
# tree in build-demo/demo-tree.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev nlohmann-json3-dev libsqlite3-dev libncurses-dev

cmake -S . -B build-demo -DKARVO_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" >/dev/null

export KARVOPATH="$PWD/build-demo/sample"
export KARVO_DRIVES="$PWD/build-demo/drives"   # drive C: of the debug log
rm -f "$KARVOPATH/INTLIST/INTERRUP.IDX"
echo "== intscan, KARVOPATH=$KARVOPATH"
./build-demo/intscan/intscan
echo "== the index it built: intshow -l"
./build-demo/intshow/intshow -l
echo
echo "== an entry looked up: intshow 'INT 21/AH=4Ch'"
./build-demo/intshow/intshow 'INT 21/AH=4Ch'

echo
echo "== the companion lists: intshow PORT 60, intshow '#P0001'"
./build-demo/intshow/intshow PORT 60
./build-demo/intshow/intshow '#P0001'
echo
echo "== the offline site: intshow --html build-demo/site"
./build-demo/intshow/intshow --html build-demo/site
ls build-demo/site

echo
echo "== treezap '*.BAK' in build-demo/demo-tree"
rm -rf build-demo/demo-tree
mkdir -p build-demo/demo-tree/SUB1 build-demo/demo-tree/SUB2/DEEP
touch build-demo/demo-tree/A.BAK build-demo/demo-tree/KEEP.TXT build-demo/demo-tree/SUB1/X.BAK \
      build-demo/demo-tree/SUB2/Y.bak build-demo/demo-tree/SUB2/DEEP/Z.BAK build-demo/demo-tree/SUB2/NOTES.TXT
(cd build-demo/demo-tree && ../treezap/treezap '*.BAK')
echo "== what is left"
(cd build-demo/demo-tree && find . | sort)

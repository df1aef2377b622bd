#!/usr/bin/env bash
# Cross-builds the three programs for Windows with MinGW-w64 (build-win),
# packs them with the README and the LICENSE into build-win/karvo-*-win64.zip
# and, with --test, runs the Windows suite under Wine in a Wine prefix of its
# own. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest nlohmann-json3-dev

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
rm -f build-win/karvo-*-win64.zip
(cd build-win && cpack -G ZIP >/dev/null)
echo "the Windows zip: $(echo build-win/karvo-*-win64.zip)"
[ "${1:-}" = "--test" ] || exit 0

# The Wine session is started before CTest, its helpers' output away from
# the pipes CTest waits on, and stopped afterwards.
export WINEPREFIX=$PWD/build-win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p </dev/null >/dev/null 2>&1 || true
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
(cd build-win && ctest -j"$(nproc)" --timeout 300 --output-on-failure --no-tests=error)

# The same real list gives the same index on both systems.
list=../shared/data/intlist/INTERRUP.LST
if [ -f "$list" ] && [ -x build/intscan/intscan ]; then
  for system in posix windows; do
    rm -rf "build-win/same/$system" && mkdir -p "build-win/same/$system/INTLIST"
    cp "$list" "build-win/same/$system/INTLIST/INTERRUP.LST"
  done
  KARVOPATH=$PWD/build-win/same/posix KARVO_DRIVES=$PWD/build-win/same/drives build/intscan/intscan >/dev/null 2>&1
  KARVOPATH="Z:$PWD/build-win/same/windows" /usr/lib/wine/wine64 build-win/intscan/intscan.exe </dev/null >/dev/null 2>&1
  cmp build-win/same/posix/INTLIST/INTERRUP.IDX build-win/same/windows/INTLIST/INTERRUP.IDX
  echo "the real list gives the same index bytes on Linux and under Wine"
fi

#!/usr/bin/env bash
# Builds and runs every test: short fuzzing runs of the list scan, the
# reader, the reference parser and the site writer (clang, libFuzzer), the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# whole suite in a plain build, a short stress run of builds while editors
# change the list, the manual pages through mandoc's checks,
# the Debian package installed, tried and removed again, then the Windows
# build and its suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev libgtest-dev clang
# libFuzzer and the sanitizers come with the runtime of the default clang.
clang_major=$(clang -dumpversion | cut -d. -f1)
need_packages "libclang-rt-$clang_major-dev"

jobs=$(nproc)

echo "== fuzzing the list scan, the reader, the reference parser and the site writer"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKARVO_TESTS=OFF -DKARVO_SANITIZE=ON -DKARVO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_scan fuzz_reader fuzz_reference fuzz_site
# fuzz PROGRAM SECONDS SEEDS...: a short run from a fresh copy of the seeds
# (under a minute in all); a crash or a failed check inside the target
# fails the test.
fuzz() {
  local program=$1 seconds=$2 corpus=build-fuzz/corpus/$(basename "$1")
  shift 2
  rm -rf "$corpus" && mkdir -p "$corpus" && cp "$@" "$corpus/"
  echo "-- $(basename "$program")"
  "./build-fuzz/$program" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$corpus" 2>&1 | tail -n 6
}
fuzz intscan/fuzz_scan "${FUZZ_SECONDS:-20}" samples/INTLIST/INTERRUP.LST
fuzz intshow/fuzz_reader "${FUZZ_SECONDS:-15}" intshow/tests/fuzz/reader/*
fuzz intshow/fuzz_reference "${FUZZ_SECONDS:-5}" intshow/tests/fuzz/reference/*
fuzz intshow/fuzz_site "${FUZZ_SECONDS:-15}" intshow/tests/fuzz/site/*

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DKARVO_TESTS=ON -DKARVO_SANITIZE=ON -DKARVO_FUZZ=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j"$jobs" --output-on-failure --no-tests=error)

echo "== tests"
cmake -S . -B build -DKARVO_TESTS=ON -DKARVO_SANITIZE=OFF -DKARVO_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure --no-tests=error)

echo "== builds while editors change the list, with kill -9 (bench/stress.py, intscan alone)"
python3 bench/stress.py --seconds 20 --readers 0

echo "== the offline site in a real browser (headless Chromium, its screenshot in build/browser-test)"
need_packages chromium python3-websocket
/usr/bin/python3 intshow/tests/SITE/browser_test.py build/intshow/intshow build/browser-test

echo "== manual pages (mandoc -T lint -W warning)"
need_packages mandoc
mandoc -T lint -W warning doc/*.1

echo "== the Debian package: built, installed, tried, removed"
need_packages dpkg-dev man-db
if dpkg-query -W -f='${Status}' karvo 2>/dev/null | grep -q "ok installed"; then
  echo "karvo is installed on this machine already; remove it first (apt-get purge karvo)" >&2
  exit 1
fi
rm -f build/karvo_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(echo build/karvo_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# It brings nothing else with it: its dependencies are on every Debian machine.
apt-get -s install "./$deb" | grep '^Inst ' | grep -v '^Inst karvo ' && exit 1
remove_karvo() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y karvo >/dev/null; }
trap remove_karvo EXIT  # whatever fails below, the package goes again
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "./$deb" >/dev/null
same() { [ "$1" = "$2" ] || { echo "got \"$1\", not \"$2\"" >&2; exit 1; }; }
same "$(/usr/bin/intshow --version)" "intshow (KARVO) $version"
same "$(/usr/bin/intscan --version)" "intscan (KARVO) $version"
same "$(man -w intshow)" /usr/share/man/man1/intshow.1
same "$(bash -c '. /usr/share/bash-completion/completions/intshow && complete -p intshow')" "complete -F _intshow intshow"
remove_karvo
trap - EXIT
if dpkg-query -W karvo >/dev/null 2>&1; then echo "karvo is still known to dpkg" >&2; exit 1; fi
for f in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }'); do
  if [ -e "$f" ]; then echo "$f is left behind" >&2; exit 1; fi
done
echo "karvo $version: installed, answered, removed; nothing left behind"

echo "== Windows build, tests under Wine"
bash scripts/windows.sh --test

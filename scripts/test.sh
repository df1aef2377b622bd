#!/usr/bin/env bash
# Builds and runs every test: a short fuzzing run of the list scan (clang,
# libFuzzer), the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole suite in a plain build, then the
# Windows build and its suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/need.sh
need_packages cmake make g++ libc6-dev libgtest-dev clang
# libFuzzer and the sanitizers come with the runtime of the default clang.
clang_major=$(clang -dumpversion | cut -d. -f1)
need_packages "libclang-rt-$clang_major-dev"

jobs=$(nproc)

echo "== fuzzing the list scan"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKARVO_TESTS=OFF -DKARVO_SANITIZE=ON -DKARVO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_scan
rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
cp samples/INTLIST/INTERRUP.LST build-fuzz/corpus/
./build-fuzz/intscan/fuzz_scan -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 \
  -print_final_stats=1 build-fuzz/corpus 2>&1 | tail -n 12

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DKARVO_TESTS=ON -DKARVO_SANITIZE=ON -DKARVO_FUZZ=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j"$jobs" --output-on-failure --no-tests=error)

echo "== tests"
cmake -S . -B build -DKARVO_TESTS=ON -DKARVO_SANITIZE=OFF -DKARVO_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure --no-tests=error)

echo "== the offline site in a real browser (headless Chromium, its screenshot in build/browser-test)"
need_packages chromium python3-websocket
/usr/bin/python3 intshow/tests/SITE/browser_test.py build/intshow/intshow build/browser-test

echo "== Windows build, tests under Wine"
bash scripts/windows.sh --test

#!/usr/bin/env bash
# Builds and runs the tests, in stages:
#   fuzz     short fuzzing runs of the list scan, the reader, the reference
#            parser and the site writer (clang, libFuzzer)
#   asan     the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   unit     the whole suite in a plain build
#   stress   builds and readers while editors change the list, with kill -9
#            (bench/stress.py, 20 seconds): no answer or index of two versions
#   browser  the offline site in headless Chromium
#   man      the manual pages through mandoc's checks
#   deb      the Debian package: built, checked by lintian, installed, tried
#            and removed again (the install is skipped, and said so, when a
#            karvo package is installed on this machine already)
#   windows  the Windows build and its suite under Wine
# `scripts/test.sh STAGE` runs one of them; without an argument, all of them
# in that order. The builds are the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=(fuzz asan unit stress browser man deb windows)
stage=${1:-all}
if [ "$stage" != all ] && [[ ! " ${stages[*]} " =~ " $stage " ]]; then
  echo "usage: scripts/test.sh [$(IFS='|'; echo "${stages[*]}")]" >&2
  exit 2
fi
wanted() { [ "$stage" = all ] || [ "$stage" = "$1" ]; }
. scripts/need.sh
need_packages cmake make g++ libc6-dev nlohmann-json3-dev libsqlite3-dev libncurses-dev

jobs=$(nproc)

# The programs alone, as the package and the browser test take them.
build_programs() {
  cmake --preset programs >/dev/null
  cmake --build --preset programs -j"$jobs"
}

if wanted fuzz; then
  echo "== fuzzing the list scan, the reader, the reference parser and the site writer"
  need_packages clang
  # libFuzzer and the sanitizers come with the runtime of the default clang.
  clang_major=$(clang -dumpversion | cut -d. -f1)
  need_packages "libclang-rt-$clang_major-dev"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$jobs"
  # fuzz PROGRAM SECONDS SEEDS...: a short run from a fresh copy of the seeds
  # (under a minute in all); a crash or a failed check inside the target
  # fails the test, and its report and the input that found it are shown.
  fuzz() {
    local program=$1 seconds=$2 name=$(basename "$1")
    local corpus=build-fuzz/corpus/$name log=build-fuzz/$name.log status=0
    shift 2
    rm -rf "$corpus" build-fuzz/"$name"-* && mkdir -p "$corpus" && cp "$@" "$corpus/"
    echo "-- $name"
    "./build-fuzz/$program" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$name-" "$corpus" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      grep -v -e '^#[0-9]' -e '^INFO:' "$log" | tail -n 60
      for found in build-fuzz/"$name"-*; do
        [ -f "$found" ] && { echo "-- $found:"; od -A d -c "$found" | head -n 40; }
      done
      return "$status"
    fi
    tail -n 6 "$log"
  }
  fuzz intscan/fuzz_scan "${FUZZ_SECONDS:-20}" samples/INTLIST/INTERRUP.LST
  fuzz intshow/fuzz_reader "${FUZZ_SECONDS:-15}" intshow/tests/fuzz/reader/*
  fuzz intshow/fuzz_reference "${FUZZ_SECONDS:-5}" intshow/tests/fuzz/reference/*
  fuzz intshow/fuzz_site "${FUZZ_SECONDS:-15}" intshow/tests/fuzz/site/*
fi

if wanted asan; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  need_packages libgtest-dev python3-jsonschema tmux
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan -j"$jobs"
fi

if wanted unit; then
  echo "== tests"
  need_packages libgtest-dev python3-jsonschema tmux
  cmake --preset unit >/dev/null
  cmake --build --preset unit -j"$jobs"
  ctest --preset unit -j"$jobs"
fi

if wanted stress; then
  echo "== builds and readers while editors change the list, with kill -9 (bench/stress.py)"
  need_packages python3 libgtest-dev
  cmake --preset unit >/dev/null
  cmake --build --preset unit -j"$jobs" --target intscan intshow
  python3 bench/stress.py --seconds 20
fi

if wanted browser; then
  echo "== the offline site in a real browser (headless Chromium, its screenshot in build-programs/browser-test)"
  need_packages chromium python3-websocket
  build_programs
  /usr/bin/python3 intshow/tests/SITE/browser_test.py build-programs/intshow/intshow build-programs/browser-test
fi

if wanted man; then
  echo "== manual pages (mandoc -T lint -W warning)"
  need_packages mandoc
  mandoc -T lint -W warning doc/*.1
fi

if wanted deb; then
  echo "== the Debian package: built, checked by lintian, installed, tried, removed"
  need_packages dpkg-dev man-db lintian
  build_programs
  rm -f build-programs/karvo_*.deb
  (cd build-programs && cpack -G DEB >/dev/null)
  deb=$(echo build-programs/karvo_*.deb)
  # Debian's own checks: no error and no warning (the information tags are
  # shown; those that stay are overridden, each with its reason, in
  # packaging/debian/lintian-overrides).
  lintian_ok=true
  lintian --display-info --fail-on error,warning "$deb" >build-programs/lintian.txt 2>&1 || lintian_ok=false
  grep -v '^running with root privileges' build-programs/lintian.txt || true
  $lintian_ok || { echo "lintian finds errors or warnings in $deb" >&2; exit 1; }
  echo "lintian: no error, no warning"
  version=$(dpkg-deb -f "$deb" Version)
  upstream=${version%-*}
  if dpkg-query -W -f='${Status}' karvo 2>/dev/null | grep -q "ok installed"; then
    # The package would replace it, and removing it afterwards would leave
    # this machine without the one it had.
    echo "SKIPPED: the install of the package: karvo $(dpkg-query -W -f='${Version}' karvo) is installed on this machine already (apt-get purge karvo, then run scripts/test.sh deb)"
  else
    # It brings nothing else with it: its dependencies are on every Debian machine.
    if apt-get -s install "./$deb" | grep '^Inst ' | grep -v '^Inst karvo '; then
      echo "the package would bring the packages above with it" >&2
      exit 1
    fi
    remove_karvo() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y karvo >/dev/null; }
    trap remove_karvo EXIT  # whatever fails below, the package goes again
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "./$deb" >/dev/null
    same() { [ "$1" = "$2" ] || { echo "got \"$1\", not \"$2\"" >&2; exit 1; }; }
    same "$(/usr/bin/intshow --version)" "intshow (KARVO) $upstream"
    same "$(/usr/bin/intscan --version)" "intscan (KARVO) $upstream"
    same "$(/usr/bin/treezap --version)" "treezap (KARVO) $upstream"
    same "$(man -w intshow)" /usr/share/man/man1/intshow.1.gz
    same "$(bash -c '. /usr/share/bash-completion/completions/intshow && complete -p intshow')" "complete -F _intshow intshow"
    remove_karvo
    trap - EXIT
    if dpkg-query -W karvo >/dev/null 2>&1; then echo "karvo is still known to dpkg" >&2; exit 1; fi
    for f in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }'); do
      if [ -e "$f" ]; then echo "$f is left behind" >&2; exit 1; fi
    done
    echo "karvo $version: installed, answered, removed; nothing left behind"
  fi
fi

if wanted windows; then
  echo "== Windows build, tests under Wine"
  bash scripts/windows.sh --test
fi

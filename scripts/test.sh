#!/usr/bin/env bash
# Builds ZUNO with AddressSanitizer/UBSan and runs every test: the core on
# its harness, the Qt view offscreen, and real audio against private
# PulseAudio servers that the tests start themselves, under a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh" test

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZUNO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
bash "$root/scripts/with-xvfb.sh" ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"

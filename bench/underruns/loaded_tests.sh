#!/usr/bin/env bash
# Runs the real-audio, real-binary and real-time tests (player, no server, Time button,
# the real binary, the desktop start, the voice tool's say, Qt timers, the sound
# module loader, the folder lock, requests from a later start, the screen
# reader's view, the keyboard, the kept digits on X, the chime and the wake,
# the voice recorder)
# on recorded null sinks N times while every core is kept busy, and counts
# the runs that pass.
#   bench/underruns/loaded_tests.sh [runs] [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-20}"
build="$(readlink -f "${2:-$root/build/test}")"
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test build at $build" >&2; exit 2; }
cores=$(nproc)
hogs=()
if command -v stress >/dev/null; then
  stress --cpu "$cores" >/dev/null 2>&1 & hogs+=($!)
else
  for _ in $(seq "$cores"); do (while :; do :; done) & hogs+=($!); done
fi
trap 'kill "${hogs[@]}" 2>/dev/null || true' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$cores; [ "$jobs" -gt 8 ] && jobs=8
pattern='ClickLabelDigits|RewindingSinkTest|RecordSession\.|RecordWithoutServer|QuietNight|AheadOfTheMinute|WakeTest|AimedClipTest|VolumeTest|PulsePlayerTest|NoServerTest|SpokenTimeTest|BinaryTest|IntervalHeard|DesktopStartTest|TerminalTest|Say\.|QtTimers|LazyClipPlayer|FolderLock|UselessPeer|RemoteTest|ScreenReaderTest|MenuKeysTest|KeyboardTest|EnterAfterTest|StopKeyTest'
passed=0
for i in $(seq "$runs"); do
  if bash "$root/scripts/with-xvfb.sh" \
      ctest --test-dir "$build" -R "$pattern" -j"$jobs" --output-on-failure >"/tmp/loaded_tests.$$.$i.log" 2>&1; then
    passed=$((passed + 1))
    rm -f "/tmp/loaded_tests.$$.$i.log"
  else
    echo "run $i failed: /tmp/loaded_tests.$$.$i.log" >&2
  fi
  echo "run $i: $passed passed so far" >&2
done
echo "loaded_tests: $passed of $runs runs passed with $cores CPU hogs on $cores cores ($(ctest --test-dir "$build" -N -R "$pattern" | tail -1 | sed 's/^ *//'))"
[ "$passed" -eq "$runs" ]

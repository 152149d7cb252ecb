#!/usr/bin/env bash
# CPU time of the running clock over a while, digital and analog face, beside
# the Qt floor (bench/qt_floor: one label set once a second) and
# `xclock -update 1`, all in one run. Each program has its own Xvfb display
# and the keyboard focus on its window, so none pays for another's events.
#   bench/idle_cpu/run.sh [path/to/zuno] [seconds] [path/to/qt_floor]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zuno="$(readlink -f "${1:-$root/build/release/zuno}")"
seconds="${2:-60}"
floor="$(readlink -f "${3:-$(dirname "$zuno")/bench/qt_floor/qt_floor}")"
[ -x "$zuno" ] || { echo "no zuno binary at $zuno (build it first)" >&2; exit 2; }
[ -x "$floor" ] || { echo "no qt_floor binary at $floor (build with ZUNO_BUILD_BENCH=ON)" >&2; exit 2; }
for tool in xclock xdotool Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool missing (x11-apps, xdotool, xvfb)" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
xvfbs=()
cleanup() {
  for p in "${pids[@]}" "${xvfbs[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# No sound server is needed: nothing is announced (no interval, no alarm).
export PULSE_SERVER=unix:/nonexistent
export QT_QPA_PLATFORM=xcb

base=$((100 + RANDOM % 800))
names=("zuno digital" "zuno analog" "qt_floor" "xclock -update 1")
mkdir -p "$work/digital" "$work/analog"
printf '*ClockType\r\nDigital\r\n' > "$work/digital/zuno01.ini"
printf '*ClockType\r\nAnalog\r\n' > "$work/analog/zuno01.ini"

start() {  # index, working dir, command...
  local i=$1 dir=$2; shift 2
  local display=":$((base + i))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfbs+=($!)
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  (cd "$dir" && DISPLAY="$display" exec "$@" >/dev/null 2>&1) &
  pids+=($!)
}
start 0 "$work/digital" "$zuno"
start 1 "$work/analog" "$zuno"
start 2 "$work" "$floor"
start 3 "$work" xclock -update 1
sleep 3  # let start-up finish before measuring
for i in "${!pids[@]}"; do
  display=":$((base + i))"
  win=$(DISPLAY="$display" xdotool search --sync --onlyvisible --pid "${pids[$i]}" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && DISPLAY="$display" xdotool windowfocus --sync "$win" 2>/dev/null || true
done
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
declare -a before used
for i in "${!pids[@]}"; do before[$i]=$(ticks "${pids[$i]}"); done
sleep "$seconds"
for i in "${!pids[@]}"; do used[$i]=$(( $(ticks "${pids[$i]}") - before[$i] )); done
for i in "${!pids[@]}"; do
  awk -v n="${names[$i]}" -v d="${used[$i]}" -v f="${used[2]}" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-18s %6.2f s CPU in %d s = %.3f %% of one core, %s x the Qt floor\n",
             n, d / hz, s, 100 * d / hz / s, (f > 0 ? sprintf("%.2f", d / f) : "n/a") }'
done

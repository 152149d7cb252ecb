#!/usr/bin/env bash
# CPU time, wake-ups and memory of the running clock, digital and analog
# face, beside the Qt floor (bench/qt_floor: one label set once a second) and
# `xclock -digital -update 1`, all in one run. Each program has its own Xvfb
# display and the keyboard focus on its window, where a user leaves it (the
# clock's focus is on its Time button), so none pays for another's events.
# Fontconfig's cache is a private one, filled before the run, so a stale
# system cache costs nobody a rescan.
#
# CPU and wake-ups come from /proc/PID/task/*/schedstat (run time in ns and
# times scheduled in), summed over the threads; RSS from /proc/PID/status at
# the end.
#
# SPEED=n runs all four under libfaketime with a wall clock n times as fast
# (x10, x60: a day's seconds in an hour or a minute). The monotonic clock is
# sped as well, as libfaketime does by default; MONO=real keeps it real, and
# libfaketime then still divides every poll timeout by n, so even the floor
# wakes far more often than its timer asks.
#   [WARMUP=s] [SPEED=n [MONO=real]] bench/idle_cpu/run.sh [path/to/zuno] [seconds] [path/to/qt_floor]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zuno="$(readlink -f "${1:-$root/build/release/zuno}")"
seconds="${2:-60}"
# The build's own floor, beside bin/ (or beside a zuno at the build's top).
build_dir="$(dirname "$zuno")"; [ "$(basename "$build_dir")" = bin ] && build_dir="$(dirname "$build_dir")"
floor="$(readlink -f "${3:-$build_dir/bench/qt_floor/qt_floor}")"
[ -x "$zuno" ] || { echo "no zuno binary at $zuno (build it first)" >&2; exit 2; }
[ -x "$floor" ] || { echo "no qt_floor binary at $floor (build with ZUNO_BUILD_BENCH=ON)" >&2; exit 2; }
for tool in xclock xdotool Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "$tool missing (x11-apps, xdotool, xvfb, x11-utils)" >&2; exit 2; }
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
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [ -n "${SPEED:-}" ]; then
  fake=""
  for lib in /usr/lib/*-linux-gnu/faketime/libfaketime.so.1; do [ -e "$lib" ] && fake="$lib"; done
  [ -n "$fake" ] || { echo "libfaketime missing (faketime)" >&2; exit 2; }
  # Preloaded directly, not through faketime(1), which forks: the pids
  # measured must be the programs'. The X servers keep the real clock.
  sped=(env LD_PRELOAD="$fake" FAKETIME="+0 x$SPEED")
  if [ "${MONO:-}" = real ]; then sped+=(FAKETIME_DONT_FAKE_MONOTONIC=1); fi
else
  sped=()
fi
# Fills the private cache once (Qt and xclock both go through fontconfig).
fc-list >/dev/null 2>&1 || true

names=("zuno digital" "zuno analog" "qt_floor" "xclock")
mkdir -p "$work/digital" "$work/analog"
printf '*ClockType\r\nDigital\r\n' > "$work/digital/zuno01.ini"
printf '*ClockType\r\nAnalog\r\n' > "$work/analog/zuno01.ini"

n=$((100 + RANDOM % 800))
displays=()
start() {  # index, working dir, command...
  local i=$1 dir=$2; shift 2
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  local display=":$n"
  n=$((n + 1))
  displays[$i]="$display"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfbs+=($!)
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  (cd "$dir" && DISPLAY="$display" exec "${sped[@]}" "$@" >/dev/null 2>&1) &
  pids+=($!)
}
start 0 "$work/digital" "$zuno"
start 1 "$work/analog" "$zuno"
start 2 "$work" "$floor"
start 3 "$work" xclock -digital -update 1
sleep 3  # let start-up finish before measuring
for i in "${!pids[@]}"; do
  display="${displays[$i]}"
  win=$(DISPLAY="$display" xdotool search --sync --onlyvisible --pid "${pids[$i]}" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && DISPLAY="$display" xdotool windowfocus --sync "$win" 2>/dev/null || true
done
# WARMUP=s: seconds more before measuring. A clock's first minutes cost more
# than its day: each digit drawn at a new place is rendered once, then cached.
sleep $((1 + ${WARMUP:-0}))

sched() {  # pid -> "ns wakeups", summed over its threads
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1; n += $3 } END { printf "%d %d\n", ns, n }'
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
declare -a ns0 wk0 ns1 wk1 rss
for i in "${!pids[@]}"; do read -r ns0[$i] wk0[$i] < <(sched "${pids[$i]}"); done
sleep "$seconds"
for i in "${!pids[@]}"; do
  read -r ns1[$i] wk1[$i] < <(sched "${pids[$i]}")
  rss[$i]=$(rss_kb "${pids[$i]}")
done

printf 'idle for %d s after %d s, one run, each on its own display (%s)%s\n' "$seconds" "$((4 + ${WARMUP:-0}))" "${displays[*]}" \
  "${SPEED:+, wall clock x$SPEED${MONO:+, monotonic $MONO}}"
printf '%-13s %9s %9s %10s %9s %8s %9s\n' program "CPU %" "x floor" wakeups/s "x floor" "RSS MB" "x floor"
fcpu=$(( ns1[2] - ns0[2] )); fwk=$(( wk1[2] - wk0[2] ))
for i in "${!pids[@]}"; do
  awk -v n="${names[$i]}" -v c=$(( ns1[$i] - ns0[$i] )) -v w=$(( wk1[$i] - wk0[$i] )) -v r="${rss[$i]}" \
      -v fc="$fcpu" -v fw="$fwk" -v fr="${rss[2]}" -v s="$seconds" \
    'BEGIN { printf "%-13s %9.4f %9.2f %10.2f %9.2f %8.1f %9.2f\n", n, 100 * c / 1e9 / s,
             (fc > 0 ? c / fc : 0), w / s, (fw > 0 ? w / fw : 0), r / 1024, (fr > 0 ? r / fr : 0) }'
done

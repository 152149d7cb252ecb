#!/usr/bin/env bash
# Start-up time of the clock beside the Qt floor (bench/qt_floor) and
# xclock: process start to the first top-level window mapped, median of
# several runs. The three take turns run by run, so any drift of the machine
# is shared, and each has an X display of its own. Fontconfig's cache is a
# private one, filled by one untimed run of each, so a stale system cache
# costs nobody a rescan.
#
#   bench/startup/run.sh [path/to/zuno] [path/to/qt_floor]
#   RUNS=20 bench/startup/run.sh
#
# The clock runs in an empty folder (its zuno01.ini is made there).
# Needs Xvfb (xvfb), xclock (x11-apps), a C compiler and Xlib (libx11-dev).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
zuno="$(readlink -f "${1:-$root/build/release/zuno}")"
# The build's own floor, beside bin/ (or beside a zuno at the build's top).
build_dir="$(dirname "$zuno")"; [ "$(basename "$build_dir")" = bin ] && build_dir="$(dirname "$build_dir")"
floor="$(readlink -f "${2:-$build_dir/bench/qt_floor/qt_floor}")"
runs="${RUNS:-10}"

[ -x "$zuno" ] || { echo "startup: no clock binary at $zuno (build it first, or pass its path)" >&2; exit 2; }
[ -x "$floor" ] || { echo "startup: no qt_floor at $floor (build with ZUNO_BUILD_BENCH=ON)" >&2; exit 2; }
for tool in Xvfb xclock cc; do
  command -v "$tool" >/dev/null || { echo "startup: $tool is missing (xvfb, x11-apps, gcc)" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfbs=()
cleanup() {
  for p in "${xvfbs[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

probe="$work/startup_probe"
cc -O2 -Wall -Wextra -o "$probe" "$here/startup_probe.c" -lX11

export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$work/clock"
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER=unix:/nonexistent QT_QPA_PLATFORM=xcb

names=(zuno qt_floor xclock)
cmds=("$zuno" "$floor" xclock)
displays=()
n="${DISPLAY_FROM:-97}"
for i in 0 1 2; do
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb$i.log" 2>&1 &
  xvfbs+=($!)
  DISPLAY=":$n" "$probe" -w || { echo "startup: Xvfb :$n did not start" >&2; cat "$work/xvfb$i.log" >&2; exit 1; }
  displays+=(":$n")
  n=$((n + 1))
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
probe_run() {  # index
  local i=$1
  (cd "$work/clock" && DISPLAY="${displays[$i]}" "$probe" -c "$(basename "${cmds[$i]}")" -- "${cmds[$i]}")
}

for i in 0 1 2; do : >"$work/$i.ms"; probe_run "$i" >/dev/null 2>&1 || true; done  # warm caches, untimed
for ((r = 1; r <= runs; r++)); do
  for i in 0 1 2; do
    probe_run "$i" >>"$work/$i.ms" 2>>"$work/errors.log" ||
      echo "startup: run $r of ${names[$i]} showed no window" >&2
  done
done

printf 'start-up to window mapped, %s interleaved runs, displays %s\n' "$runs" "${displays[*]}"
floor_ms="$(median <"$work/1.ms")"
for i in 0 1 2; do
  m="$(median <"$work/$i.ms")"
  printf '%-9s median %6s ms  %s x the Qt floor  (%s)\n' "${names[$i]}" "$m" \
    "$(awk -v a="$m" -v b="$floor_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
    "$(tr '\n' ' ' <"$work/$i.ms")"
done

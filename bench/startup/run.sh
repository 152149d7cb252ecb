#!/usr/bin/env bash
# Start-up time of the clock beside xclock: process start to the first
# top-level window mapped, median of several runs, on a private Xvfb.
#
#   bench/startup/run.sh [path/to/zuno]      (default: build/release/zuno)
#   RUNS=10 DISPLAY_FROM=97 bench/startup/run.sh
#
# The clock runs in the current directory (its zuno01.ini is read from there).
# Needs Xvfb (xvfb), xclock (x11-apps), a C compiler and Xlib (libx11-dev).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
zuno="${1:-$root/build/release/zuno}"
runs="${RUNS:-10}"

if [ ! -x "$zuno" ]; then
  echo "startup: no clock binary at $zuno (build it first, or pass its path)" >&2
  exit 2
fi
command -v Xvfb >/dev/null || { echo "startup: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }
command -v xclock >/dev/null || { echo "startup: xclock is missing (apt-get install x11-apps)" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

probe="$work/startup_probe"
cc -O2 -Wall -Wextra -o "$probe" "$here/startup_probe.c" -lX11

# The first display number from DISPLAY_FROM on that nobody holds.
n="${DISPLAY_FROM:-97}"
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
"$probe" -w || { echo "startup: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Alternating the two programs spreads any drift of the machine over both.
: >"$work/zuno.ms"
: >"$work/xclock.ms"
"$probe" -- "$zuno" >/dev/null 2>&1 || true   # warm the file cache once, untimed
"$probe" -- xclock >/dev/null 2>&1 || true
for ((i = 1; i <= runs; i++)); do
  "$probe" -c "$(basename "$zuno")" -- "$zuno" >>"$work/zuno.ms" 2>>"$work/errors.log" ||
    echo "startup: run $i of the clock showed no window" >&2
  "$probe" -- xclock >>"$work/xclock.ms" 2>>"$work/errors.log" ||
    echo "startup: run $i of xclock showed no window" >&2
done

printf 'runs: %s on display :%s\n' "$runs" "$n"
printf 'zuno   median %s ms  (%s)\n' "$(median <"$work/zuno.ms")" "$(tr '\n' ' ' <"$work/zuno.ms")"
printf 'xclock median %s ms  (%s)\n' "$(median <"$work/xclock.ms")" "$(tr '\n' ' ' <"$work/xclock.ms")"

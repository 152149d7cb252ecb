#!/usr/bin/env bash
# CPU time of the running clock over a while, digital and analog face, beside
# `xclock -update 1`, all in one run under a private Xvfb.
#   bench/idle_cpu/run.sh [path/to/zuno] [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zuno="$(readlink -f "${1:-$root/build/release/zuno}")"
seconds="${2:-60}"
[ -x "$zuno" ] || { echo "no zuno binary at $zuno (build it first)" >&2; exit 2; }
command -v xclock >/dev/null || { echo "xclock missing (x11-apps)" >&2; exit 2; }

work="$(mktemp -d)"
display=":$((90 + RANDOM % 9))"
cleanup() { kill "${pids[@]}" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
pids=()
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display"
# No sound server is needed: nothing is announced (no interval, no alarm).
export PULSE_SERVER=unix:/nonexistent

mkdir -p "$work/digital" "$work/analog"
printf '*ClockType\r\nDigital\r\n' > "$work/digital/zuno01.ini"
printf '*ClockType\r\nAnalog\r\n' > "$work/analog/zuno01.ini"

(cd "$work/digital" && exec "$zuno") & pids+=($!)
(cd "$work/analog" && exec "$zuno") & pids+=($!)
xclock -update 1 & pids+=($!)
sleep 3  # let start-up finish before measuring

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
declare -a before
for i in "${!pids[@]}"; do before[$i]=$(ticks "${pids[$i]}"); done
sleep "$seconds"
names=("zuno digital" "zuno analog" "xclock -update 1")
for i in "${!pids[@]}"; do
  after=$(ticks "${pids[$i]}")
  awk -v n="${names[$i]}" -v d=$((after - before[$i])) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-18s %6.2f s CPU in %d s = %.3f %% of one core\n", n, d / hz, s, 100 * d / hz / s }'
done

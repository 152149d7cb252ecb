#!/usr/bin/env bash
# Memory of the real clock over an hour of announcements once a minute, in
# virtual time. The clock runs under libfaketime with interval "1min" and the
# demo English voice on a private PulseAudio null sink. Minute by minute the
# wall clock is set to hh:mm:57 of the next minute (its quiet seconds are
# skipped; the monotonic clock stays real, so audio and timers keep their
# pace); three seconds later the clock speaks, and once it is done its RSS
# and heap (the [heap] mapping and all anonymous memory) are read from /proc.
#
#   bench/soak/run.sh [path/to/zuno] [minutes]    (default 60; about 6 s each)
#   ZUNO_VOICE=path/to/zuno-voice   (default: the one beside zuno)
#
# Needs faketime (libfaketime), pulseaudio + pactl, Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zuno="$(readlink -f "${1:-$root/build/release/zuno}")"
minutes="${2:-60}"
voice_tool="${ZUNO_VOICE:-$(dirname "$zuno")/zuno-voice}"
[ -x "$zuno" ] || { echo "soak: no zuno binary at $zuno" >&2; exit 2; }
[ -x "$voice_tool" ] || { echo "soak: no zuno-voice beside $zuno" >&2; exit 2; }
faketime=""
for f in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 \
         /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$f" ] && faketime="$f" && break
done
[ -n "$faketime" ] || { echo "soak: libfaketime missing (apt-get install faketime)" >&2; exit 2; }
for tool in pulseaudio pactl Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "soak: $tool missing" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$HOME" "$work/clock" "$work/pulse"
chmod 700 "$XDG_RUNTIME_DIR" "$work/pulse"

# A private sound server whose only sink plays into nothing.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=no \
  -L "module-null-sink sink_name=rec rate=22050 channels=1" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse/native"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "soak: pulseaudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }
pactl subscribe >"$work/events.log" 2>&1 &
pids+=($!)

n=$((100 + RANDOM % 800))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work/clock" && "$voice_tool" make English --type En --lang en >/dev/null)
printf '*ClockType\r\nDigital\r\n*TimeInterval\r\n1min\r\n*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n' \
  >"$work/clock/zuno01.ini"

# The wall clock is real time plus the offset in this file, read afresh each
# time it is asked.
clockfile="$work/faketime"
set_wall() {  # epoch seconds the wall clock shows at the next whole real second
  local now; now=$(date +%s.%N)
  sleep "$(awk -v t="$now" 'BEGIN { printf "%.3f", 1 - (t - int(t)) }')"
  printf '%+d\n' $(( $1 - $(date +%s) )) >"$clockfile.new" && mv "$clockfile.new" "$clockfile"
}
start=$(date -d '2026-03-10 07:59:57' +%s)
set_wall "$start"
(cd "$work/clock" && DISPLAY=":$n" QT_QPA_PLATFORM=xcb LD_PRELOAD="$faketime" \
   FAKETIME_TIMESTAMP_FILE="$clockfile" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
   exec "$zuno" >"$work/zuno.log" 2>&1) &
pid=$!
pids+=($pid)

kb() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/status"; }
heap_kb() { awk '/\[heap\]/ { h = 1; next } h && /^Rss:/ { print $2; exit }' "/proc/$1/smaps"; }
anon_kb() { awk '/^Anonymous:/ { s += $2 } END { print s }' "/proc/$1/smaps_rollup"; }
printf 'virtual minute  RSS kB  heap kB  anon kB  threads  streams opened\n' >"$work/table"
for ((m = 1; m <= minutes; m++)); do
  [ "$m" -gt 1 ] && set_wall $(( start + 60 * (m - 1) ))
  sleep 6  # 3 s to hh:mm:00, the announcement, and the stream's idle close
  kill -0 "$pid" 2>/dev/null || { echo "soak: zuno ended early:" >&2; cat "$work/zuno.log" >&2; exit 1; }
  streams=$(grep -c "'new' on sink-input" "$work/events.log" || true)
  printf '%14d %7s %8s %8s %8s %15s\n' "$m" "$(kb "$pid" VmRSS)" "$(heap_kb "$pid")" "$(anon_kb "$pid")" \
    "$(kb "$pid" Threads)" "$streams" >>"$work/table"
done
cat "$work/table"
awk 'NR > 1 { r[NR - 1] = $2; h[NR - 1] = $3; a[NR - 1] = $4; s = $6 } END {
  n = NR - 1; if (n < 2) exit
  k = int(n / 6); if (k < 1) k = 1
  for (i = 1; i <= k; i++) { r0 += r[i]; h0 += h[i]; a0 += a[i]; r1 += r[n - k + i]; h1 += h[n - k + i]; a1 += a[n - k + i] }
  printf "first %d min vs last %d min (mean): RSS %+.0f kB, heap %+.0f kB, anonymous %+.0f kB; %d streams (one per announcement) in %d virtual minutes\n",
         k, k, (r1 - r0) / k, (h1 - h0) / k, (a1 - a0) / k, s, n }' "$work/table"

#!/usr/bin/env bash
# Instructions the clock executes (callgrind's Ir, all its threads, the
# dynamic loader included), beside the Qt floor (bench/qt_floor), all in one
# run, each program under callgrind on an Xvfb display of its own:
#
#   start-up   to the main window's map request and to its first frame
#              (callgrind dumps on entry to xcb_map_window and after each
#              QBackingStore::flush, so both are exact, not polled), for the
#              digital face, the analog face and the floor; first with an
#              empty XDG_CACHE_HOME, then again with the cache the first
#              start left (the programs are closed as by the close box);
#   idle       instructions per second over IDLE_S seconds after WARMUP
#              seconds, digital, analog, and digital after speaking once
#              (Return on its Time button, the demo English voice played on a
#              private PulseAudio null sink, then the output's idle close),
#              against the floor's over the same seconds (callgrind_control
#              dumps, started together).
#
#   [IDLE_S=20] [WARMUP=10] [KEEP=1] bench/instructions/run.sh [path/to/zuno] [path/to/qt_floor]
# KEEP=1 leaves the callgrind files (callgrind_annotate reads them) and logs.
#
# The clocks run in folders with the English voice and no interval or alarm;
# only the speaking one reaches a sound server (the others get
# PULSE_SERVER=unix:/nonexistent). Needs valgrind, Xvfb, xdotool,
# pulseaudio + pactl, a C compiler and Xlib (libx11-dev).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
given="${1:-$root/build/release/zuno}"
zuno="$(readlink -f "$given")"
# The floor of the same build tree: beside the link build/<type>/zuno.
floor="$(readlink -f "${2:-$(dirname "$given")/bench/qt_floor/qt_floor}")"
idle_s="${IDLE_S:-20}"
warmup="${WARMUP:-10}"
voice="${VOICE:-$(dirname "$zuno")/../share/zuno-data/voices/English}"

[ -n "$zuno" ] && [ -x "$zuno" ] || { echo "instructions: no zuno binary at $zuno (build it first)" >&2; exit 2; }
[ -n "$floor" ] && [ -x "$floor" ] || { echo "instructions: no qt_floor at $floor (build with ZUNO_BUILD_BENCH=ON)" >&2; exit 2; }
[ -e "$voice/10h.wav" ] || { echo "instructions: no English voice at $voice (build zuno_data, or VOICE=dir)" >&2; exit 2; }
for tool in valgrind callgrind_control Xvfb xdpyinfo xdotool pulseaudio pactl cc; do
  command -v "$tool" >/dev/null || { echo "instructions: $tool missing (valgrind, xvfb, x11-utils, xdotool, pulseaudio, pulseaudio-utils, gcc)" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
others=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  for p in "${others[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ -n "${KEEP:-}" ]; then echo "instructions: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

cc -O2 -Wall -Wextra -o "$work/wm_close" "$here/wm_close.c" -lX11
cg="$work/cg"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$cg" "$work/pulse"
chmod 700 "$XDG_RUNTIME_DIR" "$work/pulse"

# The speaking clock's sound server: one null sink, nothing else. No
# rewinds: with a rewinding null sink a client slowed as much as under
# valgrind (even --tool=none) mostly has its stream stall 0.45 s after it
# opens, and the utterance is dropped unheard.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-null-sink sink_name=rec norewinds=1" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >"$work/pulse.log" 2>&1 &
others+=($!)
pulse="unix:$work/pulse/native"
for _ in $(seq 100); do PULSE_SERVER="$pulse" pactl info >/dev/null 2>&1 && break; sleep 0.1; done
PULSE_SERVER="$pulse" pactl info >/dev/null 2>&1 || { echo "instructions: pulseaudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

for face in digital analog speak; do
  mkdir -p "$work/$face"
  cp -r "$voice" "$work/$face/English"
  type=Digital; [ "$face" = analog ] && type=Analog
  printf '*ClockType\r\n%s\r\n*TimeInterval\r\nNothing\r\n*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n' \
    "$type" >"$work/$face/zuno01.ini"
done
mkdir -p "$work/floor"

# One Xvfb per program, from a random free number in 150-199; -br: a black
# root, nothing drawn before the program draws.
declare -A display pid
new_display() {  # name
  local n
  for _ in $(seq 100); do
    n=$((150 + RANDOM % 50))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -br -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb$n.log" 2>&1 &
  others+=($!)
  for _ in $(seq 100); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo -display ":$n" >/dev/null 2>&1 || { echo "instructions: Xvfb :$n did not start" >&2; exit 1; }
  display[$1]=":$n"
}

start() {  # name folder cache pulse-server program [valgrind options]
  local name=$1 folder=$2 cache=$3 server=$4 program=$5
  shift 5
  mkdir -p "$cache"
  (cd "$folder" && DISPLAY="${display[$name]}" XDG_CACHE_HOME="$cache" PULSE_SERVER="$server" exec valgrind \
     --tool=callgrind --child-silent-after-fork=yes --dump-before=xcb_map_window \
     '--dump-after=QBackingStore::flush*' "$@" --callgrind-out-file="$cg/$name.%p" "$program" >"$work/$name.log" 2>&1) &
  pid[$name]=$!
  pids+=($!)
}

# Dump kinds and instruction counts of one process, in the order made:
# "map", "flush", "manual" (callgrind_control) or "end" (at exit).
dumps() {  # name pid
  local base="$cg/$1.$2" f
  {
    for f in "$base".*; do [ -e "$f" ] && echo "${f##*.} $f"; done | sort -n | cut -d' ' -f2-
    [ -e "$base" ] && echo "$base"
  } | while read -r f; do
    awk '/^desc: Trigger:/ { t = $0 } /^totals:/ { n = $2 }
         END { print (t ~ /xcb_map_window/ ? "map" : t ~ /QBackingStore::flush/ ? "flush" : t ~ /Trigger: dump/ ? "manual" : "end"), n }' "$f"
  done
}
# Start-up: "to-map to-frame" instructions, from the dumps.
startup_of() {  # name pid
  dumps "$1" "$2" | awk '{ s += $2 }
    $1 == "map" && m == "" { m = s } $1 == "flush" && f == "" { f = s }
    END { print (m == "" ? 0 : m), (f == "" ? 0 : f) }'
}
# Instructions between manual dump k-1 (or the start) and manual dump k;
# the flush dumps in between are summed in.
segment_of() {  # name pid k
  dumps "$1" "$2" | awk -v k="$3" '{ acc += $2 } $1 == "manual" { if (++i == k) { print acc; exit } acc = 0 }'
}

wait_frame() {  # name: until its first frame is dumped
  local name=$1
  for _ in $(seq 1200); do
    grep -qs 'QBackingStore::flush' "$cg/$name.${pid[$name]}".* && return 0
    kill -0 "${pid[$name]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "instructions: $name showed no frame (see its log below)" >&2
  cat "$work/$name.log" >&2
  exit 1
}
window_of() { DISPLAY="${display[$1]}" xdotool search --onlyvisible --pid "${pid[$1]}" 2>/dev/null | head -1; }

# Manual dumps of several programs at once; each one's wall time (the middle
# of its callgrind_control call) goes to $work/<name>.<tag>.
dump_all() {  # tag names...
  local tag=$1 name jobs=() j; shift
  for name in "$@"; do
    (a=$(date +%s.%N); callgrind_control -d "${pid[$name]}" >/dev/null 2>&1; b=$(date +%s.%N)
     echo "$a $b" | awk '{ printf "%.3f\n", ($1 + $2) / 2 }' >"$work/$name.$tag") &
    jobs+=($!)
  done
  for j in "${jobs[@]}"; do wait "$j" || true; done
}

end_politely() {  # names...: the close box, then the end of callgrind's last dump
  local name
  for name in "$@"; do DISPLAY="${display[$name]}" "$work/wm_close" "$(window_of "$name")" || true; done
  for name in "$@"; do
    for _ in $(seq 600); do kill -0 "${pid[$name]}" 2>/dev/null || break; sleep 0.1; done
    kill -0 "${pid[$name]}" 2>/dev/null && { echo "instructions: $name did not end on close; terminated" >&2; kill "${pid[$name]}"; }
    wait "${pid[$name]}" 2>/dev/null || true
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mega() { awk -v a="$1" 'BEGIN { printf "%.1f", a / 1e6 }'; }

first=(digital analog floor)
programs=(digital analog speak floor)
declare -A label=([digital]="zuno digital" [analog]="zuno analog" [speak]="zuno digital, spoke" [floor]="qt_floor")
declare -A binary=([digital]="$zuno" [analog]="$zuno" [speak]="$zuno" [floor]="$floor")
declare -A server=([digital]=unix:/nonexistent [analog]=unix:/nonexistent [speak]="$pulse" [floor]=unix:/nonexistent)
folder_of() { [ "$1" = floor ] && echo "$work/floor" || echo "$work/$1"; }
for name in "${programs[@]}"; do new_display "$name"; done

# First start: empty caches.
declare -A start1 start2
for name in "${first[@]}"; do start "$name" "$(folder_of "$name")" "$work/cache-$name" "${server[$name]}" "${binary[$name]}"; done
for name in "${first[@]}"; do wait_frame "$name"; done
sleep 2
end_politely "${first[@]}"
for name in "${first[@]}"; do start1[$name]="$(startup_of "$name" "${pid[$name]}")"; done
cache_files() { (cd "$1" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' '); }
declare -A cached
for name in "${first[@]}"; do cached[$name]="$(cache_files "$work/cache-$name")"; done
# The speaking clock is a second digital one: it starts with that cache too.
cp -r "$work/cache-digital" "$work/cache-speak"

# Second start, with the caches the first left, then idle.
for name in "${programs[@]}"; do
  rm -f "$cg/$name".*
  start "$name" "$(folder_of "$name")" "$work/cache-$name" "${server[$name]}" "${binary[$name]}"
done
for name in "${programs[@]}"; do wait_frame "$name"; done
painted=$(date +%s.%N)
for name in "${programs[@]}"; do
  DISPLAY="${display[$name]}" xdotool windowfocus --sync "$(window_of "$name")" 2>/dev/null || true
done
for name in "${programs[@]}"; do start2[$name]="$(startup_of "$name" "${pid[$name]}")"; done

# The speaking clock: Return on its Time button, heard through to the idle
# close. The sink's monitor is recorded meanwhile (at a low latency, so the
# recording does not set the sink's pace) to tell a played utterance from a
# silent one.
sleep 2
PULSE_SERVER="$pulse" parec -d rec.monitor --latency-msec=20 --format=s16le --rate=16000 --channels=1 \
  >"$work/heard.raw" 2>/dev/null &
recorder=$!
others+=("$recorder")
sleep 0.5
dump_all press speak
pressed=$(date +%s.%N)
DISPLAY="${display[speak]}" xdotool key Return
inputs() { PULSE_SERVER="$pulse" pactl list short sink-inputs 2>/dev/null | wc -l; }
opened="" closed=""
for _ in $(seq 600); do [ "$(inputs)" -gt 0 ] && { opened=$(date +%s.%N); break; }; sleep 0.05; done
if [ -n "$opened" ]; then
  for _ in $(seq 1200); do [ "$(inputs)" -eq 0 ] && { closed=$(date +%s.%N); break; }; sleep 0.05; done
fi
[ -n "$closed" ] || echo "instructions: the speaking clock's stream ${opened:+did not close}${opened:-never opened}" >&2
sleep 1
kill "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
# Samples above -40 dBFS, in seconds.
heard=$(od -An -v -td2 -w2 "$work/heard.raw" | awk '$1 > 300 || $1 < -300 { n++ } END { printf "%.2f", n / 16000 }')
awk -v h="$heard" 'BEGIN { exit !(h < 0.3) }' && echo "instructions: the speaking clock was not heard" >&2
# Idle: all four together, from WARMUP s after the frames.
sleep "$(awk -v p="$painted" -v w="$warmup" -v n="$(date +%s.%N)" 'BEGIN { d = p + w - n; printf "%.3f", (d > 0 ? d : 0) }')"
dump_all idle0 "${programs[@]}"
sleep "$idle_s"
dump_all idle1 "${programs[@]}"

# The idle window ends at the last manual dump: the second, or for the
# speaking clock (dumped before its key too) the third.
declare -A rate
for name in "${programs[@]}"; do
  k=2; [ "$name" = speak ] && k=3
  ir=$(segment_of "$name" "${pid[$name]}" "$k")
  rate[$name]=$(awk -v i="$ir" -v a="$(cat "$work/$name.idle0")" -v b="$(cat "$work/$name.idle1")" \
    'BEGIN { printf "%.0f", i / (b - a) }')
done
spoken=$(segment_of speak "${pid[speak]}" 2)
spoken_s=$(awk -v a="$(cat "$work/speak.press")" -v b="$(cat "$work/speak.idle0")" 'BEGIN { printf "%.1f", b - a }')

printf 'instructions (callgrind Ir), one run, each program on its own Xvfb display (%s %s %s %s)\n' \
  "${display[digital]}" "${display[analog]}" "${display[speak]}" "${display[floor]}"
printf '\nstart-up, M instructions   first start (empty cache)           second start (cache of the first)\n'
printf '%-22s %8s %7s %9s %7s   %8s %7s %9s %7s\n' program "to map" "x floor" "to frame" "x floor" "to map" "x floor" "to frame" "x floor"
read -r fm1 ff1 <<<"${start1[floor]}"
read -r fm2 ff2 <<<"${start2[floor]}"
for name in "${programs[@]}"; do
  read -r m2 f2 <<<"${start2[$name]}"
  if [ -n "${start1[$name]:-}" ]; then
    read -r m1 f1 <<<"${start1[$name]}"
    a=$(printf '%8s %7s %9s %7s' "$(mega "$m1")" "$(ratio "$m1" "$fm1")" "$(mega "$f1")" "$(ratio "$f1" "$ff1")")
  else
    a=$(printf '%8s %7s %9s %7s' - - - -)
  fi
  printf '%-22s %s   %8s %7s %9s %7s\n' "${label[$name]}" "$a" "$(mega "$m2")" "$(ratio "$m2" "$fm2")" \
    "$(mega "$f2")" "$(ratio "$f2" "$ff2")"
done
printf '\nfiles in XDG_CACHE_HOME after the first start:\n'
for name in "${first[@]}"; do printf '  %-13s %s\n' "${label[$name]}" "${cached[$name]:-(none)}"; done

printf '\nidle over %s s, from %s s after the frames   k instructions/s   x floor\n' "$idle_s" "$warmup"
for name in "${programs[@]}"; do
  printf '  %-22s %28s %9s\n' "${label[$name]}" "$(awk -v r="${rate[$name]}" 'BEGIN { printf "%.1f", r / 1e3 }')" \
    "$(ratio "${rate[$name]}" "${rate[floor]}")"
done
printf '\nspeaking once: %s M instructions from Return to the idle window (%s s; %s M beyond idle at\n' \
  "$(mega "$spoken")" "$spoken_s" "$(mega "$(awk -v i="$spoken" -v r="${rate[speak]}" -v s="$spoken_s" 'BEGIN { print i - r * s }')")"
printf '  its own idle rate); %s s of sound heard; its stream was seen %s s after Return and closed %s s after it\n' \
  "$heard" "$(awk -v a="$pressed" -v b="$opened" 'BEGIN { if (b != "") printf "%.2f", b - a; else print "-" }')" \
  "$(awk -v a="$pressed" -v b="$closed" 'BEGIN { if (b != "") printf "%.2f", b - a; else print "-" }')"

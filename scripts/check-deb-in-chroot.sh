#!/usr/bin/env bash
# By hand, as root (not in CI): builds the .deb, makes a fresh Debian 12 with
# debootstrap, installs the package there with apt as a user would (with its
# Recommends), then, as an ordinary user in a desktop-like session (Xvfb,
# D-Bus, PipeWire with its pulse server and a null sink), starts the menu
# entry's Exec line, types Enter, records what the clock says, and starts it
# a second time. Prints the time each step took.
#   scripts/check-deb-in-chroot.sh [DIR]     (default /tmp/zuno-chroot; reused)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-/tmp/zuno-chroot}"
[ "$(id -u)" -eq 0 ] || { echo "check-deb-in-chroot: run as root" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap
step() { local s=$SECONDS; "$@"; echo "check-deb-in-chroot: $(( SECONDS - s )) s: $*" >&2; }

bash "$root/scripts/setup-deps.sh" run
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_TESTS=OFF -DZUNO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/zuno_*.deb)

if [ ! -x "$dir/bin/bash" ]; then
  step debootstrap --variant=minbase bookworm "$dir" http://deb.debian.org/debian >"$dir.debootstrap.log"
fi
cp /etc/resolv.conf "$dir/etc/resolv.conf"
mountpoint -q "$dir/proc" || mount -t proc proc "$dir/proc"
mountpoint -q "$dir/dev" || mount --bind /dev "$dir/dev"
mountpoint -q "$dir/dev/pts" || mount --bind /dev/pts "$dir/dev/pts"
trap 'umount "$dir/dev/pts" "$dir/dev" "$dir/proc" 2>/dev/null || true' EXIT
cp "$deb" "$dir/tmp/"
inside() { chroot "$dir" env DEBIAN_FRONTEND=noninteractive "$@"; }
step inside apt-get update -q >/dev/null
step inside apt install -y "/tmp/$(basename "$deb")" >"$dir.apt-install.log"
grep -E 'newly installed|Need to get' "$dir.apt-install.log" >&2
# Only to run a session and look at it; not what the package needs.
step inside apt-get install -y -q --no-install-recommends xvfb xauth x11-utils xdotool pulseaudio-utils \
  dbus-daemon sox bc procps >/dev/null
inside id -u ann >/dev/null 2>&1 || inside useradd -m ann
inside rm -rf /home/ann/.local/share/zuno

cat >"$dir/tmp/session.sh" <<'EOF'
set -u
t0=$(date +%s.%N); stamp() { printf '%6.2f s  %s\n' "$(echo "$(date +%s.%N) - $t0" | bc)" "$*"; }
export XDG_RUNTIME_DIR=/tmp/run-$USER; mkdir -p -m 700 $XDG_RUNTIME_DIR
Xvfb :77 -nolisten tcp -noreset -screen 0 1024x768x24 >/tmp/xvfb.log 2>&1 & xvfb=$!; export DISPLAY=:77
dbus-daemon --session --address=unix:path=$XDG_RUNTIME_DIR/bus --fork --print-pid >/tmp/dbus.pid
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
pipewire >/tmp/pw.log 2>&1 & pw=$!; wireplumber >/tmp/wp.log 2>&1 & wp=$!; pipewire-pulse >/tmp/pwp.log 2>&1 & pwp=$!
for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
stamp "session up: $(pactl info | grep 'Server Name')"
pactl load-module module-null-sink sink_name=rec >/dev/null; pactl set-default-sink rec
parecord -d rec.monitor --file-format=wav /tmp/rec.wav & rec=$!
pactl subscribe | while read -r l; do echo "$(date +%s.%N) $l"; done >/tmp/events & ev=$!
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/zuno.desktop)
stamp "Exec line: $exec_line (~/.local/share/zuno: $(ls -d ~/.local/share/zuno 2>&1 | sed 's/.*: //'))"
cd $HOME; $exec_line >/tmp/zuno.log 2>&1 & clock=$!
win=
for i in $(seq 300); do
  win=$(xwininfo -root -tree | awk '/\((Sun|Mon|Tue|Wed|Thr|Fri|Sat)\)"/ {print $1; exit}')
  [ -n "$win" ] && xwininfo -id $win | grep -q IsViewable && break; sleep 0.1; done
stamp "window $win: $(xwininfo -id $win | grep -o '"[^"]*"' | head -1)"
stamp "user folder: $(ls ~/.local/share/zuno | tr '\n' ' '); English has $(ls ~/.local/share/zuno/English | wc -l) clips"
sleep 1; xdotool windowfocus --sync $win; sleep 0.3
enter=$(date +%s.%N); stamp "Enter"; xdotool key Return; sleep 3; kill -INT $rec; wait $rec 2>/dev/null
first=$(awk -v e=$enter '$1 > e && /new. on sink-input/ {print $1; exit}' /tmp/events)
stamp "Enter to the clock's playback stream: $(echo "($first - $enter) * 1000" | bc | cut -d. -f1) ms"
stamp "recorded: $(sox /tmp/rec.wav -n stat 2>&1 | grep -E 'Length|RMS +amplitude|Maximum amplitude' | tr -s ' ' | tr '\n' ';')"
$exec_line >/tmp/zuno2.log 2>&1; rc=$?
stamp "second start exit $rc; clock windows now: $(xwininfo -root -tree | grep -cE '\((Sun|Mon|Tue|Wed|Thr|Fri|Sat)\)"')"
kill -0 $clock && stamp "first clock still runs"; cat /tmp/zuno.log /tmp/zuno2.log
kill $clock $ev $pwp $wp $pw $xvfb $(cat /tmp/dbus.pid); wait 2>/dev/null
EOF
timeout 120 chroot "$dir" su - ann -c 'bash /tmp/session.sh' 2>/dev/null

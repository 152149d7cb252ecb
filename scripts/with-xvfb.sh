#!/usr/bin/env bash
# Runs a command on a private Xvfb display. The server picks a free display
# number itself (-displayfd), so runs side by side never race for one, as
# xvfb-run -a can: the loser's clients would reach the winner's server.
#   scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
dir="$(mktemp -d)"
trap '[ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
# -noreset: the server resets as its last client leaves, and a client that
# connects during the reset is refused (12 of 360 under load).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
# The number is written, then a newline, once the server accepts clients;
# only the whole line is the number.
for _ in $(seq 200); do
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && [ "$(tail -c 1 "$dir/display" | od -An -c | tr -d ' ')" = '\n' ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/log" >&2; echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$dir/display" || { echo "with-xvfb: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$dir/display")"
unset XAUTHORITY
# And it answers before anything is started on it, however busy the machine.
for _ in $(seq 200); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$dir/log" >&2; echo "with-xvfb: Xvfb died" >&2; exit 1; }
  sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { cat "$dir/log" >&2; echo "with-xvfb: $DISPLAY does not answer" >&2; exit 1; }
status=0
"$@" || status=$?
# A client that could not reach the server leaves its reason in the log.
if [ "$status" -ne 0 ] && [ -s "$dir/log" ]; then
  echo "with-xvfb: the server's log:" >&2
  tail -n 30 "$dir/log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Builds ZUNO and starts the clock. Started in a folder that holds a
# zuno01.ini, the clock runs there with the user's own settings and voices.
# Anywhere else it runs in a demo folder (ZUNO_DEMO_DIR, by default
# ~/.local/share/zuno/demo) with generated English and Japanese voices and a
# starter zuno01.ini, so that it speaks at once. Nothing that exists is
# ever overwritten.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_TESTS=OFF -DZUNO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zuno zuno-voice

if [ -f zuno01.ini ]; then
  exec "$build/zuno"
fi

demo="${ZUNO_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/zuno/demo}"
mkdir -p "$demo"
cd "$demo"
voice() {  # folder type language
  if [ -e "$1" ]; then
    "$build/zuno-voice" check "$1" --type "$2" >/dev/null ||
      echo "run: $demo/$1 is incomplete; it is left as it is" >&2
  else
    echo "run: making the $1 demo voice in $demo/$1" >&2
    "$build/zuno-voice" make "$1" --type "$2" --lang "$3"
  fi
}
voice English En en
voice Japanese Ja ja
if [ ! -f zuno01.ini ]; then
  printf '%s\r\n' '*ClockType' 'Digital' '*TimeInterval' '15min' \
    '*JapaoNJa' 'Japanese' '*EngloNEn' 'English' '*Language' 'English' \
    '*AlrmoN' 'oFF' '*AlmTim' '07:00' > zuno01.ini
fi
echo "run: starting the clock in $demo" >&2
exec "$build/zuno"

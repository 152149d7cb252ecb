#!/usr/bin/env bash
# Builds ZUNO and starts the clock. Started in a folder that holds a
# zuno01.ini, the clock runs there with the user's own settings and voices.
# Anywhere else it runs as the menu entry starts it, in the user's own clock
# folder (zuno --home: $XDG_DATA_HOME/zuno, by default ~/.local/share/zuno),
# which the clock itself fills on its first start with the English,
# Japanese, German and Italian voices made by this build and a starter zuno01.ini. Nothing that
# exists is ever overwritten. Arguments go to the clock (zuno --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh" run

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_TESTS=OFF -DZUNO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

echo "run: the voice tool is $build/bin/zuno-voice" >&2
if [ $# -gt 0 ] || [ -f zuno01.ini ]; then
  exec "$build/bin/zuno" "$@"
fi
exec "$build/bin/zuno" --home

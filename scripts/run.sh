#!/usr/bin/env bash
# Builds ZUNO and starts the clock in the current directory, where it keeps
# zuno01.ini and looks for its voice folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_TESTS=OFF -DZUNO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zuno
exec "$build/zuno"

#!/usr/bin/env bash
# Builds the settings-reader fuzz target with clang and runs it for the given
# seconds (default 600) on a copy of the seed corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (apt-get install clang)" >&2; exit 2; }
cmake -S "$root/fuzz" -B "$root/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$root/build/fuzz" -j"$(nproc)"
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/fuzz/settings_corpus/* "$corpus"/
cd "$corpus"
"$root/build/fuzz/settings_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus"

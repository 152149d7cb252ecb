#!/usr/bin/env bash
# Intelligibility of English voice folders, decoded by pocketsphinx: for
# each candidate voice (engine, voice, rate, pause; words from voices/en.txt)
# the share of 120 times of day heard as exactly the right time (grammar of
# every En phrase) and the word error rate (general language model), plus
# the signal checks. With --signal LANG TYPE: only the signal checks of that
# language's shipped table.
#   bench/intelligibility/run.sh [zuno-voice] [candidate.txt ...]
#   bench/intelligibility/run.sh --signal de Ge [zuno-voice]
# Needs (installed here if missing, not by CI): python3-pocketsphinx,
# pocketsphinx-en-us, sox.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

need=()
for p in python3-pocketsphinx pocketsphinx-en-us sox; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=(); [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
fi

if [ "${1:-}" = "--signal" ]; then
  lang="$2" type="$3"
  tool="$(readlink -f "${4:-$root/build/release/zuno-voice}")"
  [ -x "$tool" ] || { echo "no zuno-voice at $tool (build it first)" >&2; exit 2; }
  echo "$lang ($type): $(/usr/bin/python3 "$here/score.py" --tool "$tool" --table "$root/voices/$lang.txt" --type "$type")"
  exit 0
fi

tool="$(readlink -f "${1:-$root/build/release/zuno-voice}")"
[ -x "$tool" ] || { echo "no zuno-voice at $tool (build it first)" >&2; exit 2; }
shift || true
candidates=("$@")
[ ${#candidates[@]} -gt 0 ] || candidates=("$here"/candidates/*.txt "$root/voices/en.txt")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -f "${TMPDIR:-/tmp}/zuno-intel-clips-En.txt"
i=0
for c in "${candidates[@]}"; do
  i=$((i + 1))
  table="$work/$i.txt"
  # A candidate names only the voice; the words are the shipped ones.
  { grep -E '^(engine|voice|rate|pause) *=' "$c" || true; grep -vE '^(engine|voice|rate|pause) *=' "$root/voices/en.txt"; } > "$table"
  name="$(basename "$c" .txt)"; [ "$c" = "$root/voices/en.txt" ] && name="shipped en.txt"
  echo "== $name: $(grep -E '^(engine|voice|rate|pause) *=' "$c" | tr '\n' ' ')" > "$work/$i.out"
  # Four at a time: each decodes 240 utterances on one core.
  (/usr/bin/python3 "$here/score.py" --tool "$tool" --table "$table" --asr >> "$work/$i.out" 2>&1 || echo "failed" >> "$work/$i.out") &
  [ $((i % 4)) -eq 0 ] && wait
  [ $i -eq 1 ] && wait  # the first fills the clip-list cache the others read
done
wait
for j in $(seq 1 $i); do cat "$work/$j.out"; done

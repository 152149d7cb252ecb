#!/usr/bin/env bash
# How the joined clips of each shipped language sound beside one synthesis
# of the same words: 60 times of day (every clip) spoken with
# `zuno-voice say -o` from a folder `zuno-voice make --lang` fills; per
# language the medians (and max) of duration against one synthesis, silence
# and pitch step at each join, loudness spread and clipping; for English
# also pocketsphinx's figures. Prints a table, writes two CSVs to $OUT
# (default build/voice_prosody): one line a language, one an utterance.
#   bench/voice_prosody/run.sh [zuno-voice]
# Needs (installed here if missing, not by CI): python3-numpy, flite,
# espeak-ng, sox, python3-pocketsphinx, pocketsphinx-en-us.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

need=()
for p in python3-numpy flite espeak-ng sox python3-pocketsphinx pocketsphinx-en-us; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=(); [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
fi

tool="$(readlink -f "${1:-$root/build/release/zuno-voice}")"
[ -x "$tool" ] || { echo "no zuno-voice at $tool (build it first)" >&2; exit 2; }
out="${OUT:-$root/build/voice_prosody}"
mkdir -p "$out"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# score.py keeps its clip lists in the temporary folder: this run's own.
# And no __pycache__ left in the source tree.
export TMPDIR="$work" PYTHONDONTWRITEBYTECODE=1
langs=(en:En de:Ge it:It ja:Ja)
for lt in "${langs[@]}"; do
  lang="${lt%%:*}" type="${lt##*:}"
  asr=(); [ "$lang" = en ] && asr=(--asr)
  # One core each; English, with the recogniser, takes longest.
  (/usr/bin/python3 "$here/prosody.py" measure --tool "$tool" --lang "$lang" --type "$type" \
     --out "$work/$lang.json" "${asr[@]}" > "$work/$lang.log" 2>&1 || echo "failed" >> "$work/$lang.log") &
done
wait
results=()
for lt in "${langs[@]}"; do
  lang="${lt%%:*}"
  if [ -s "$work/$lang.json" ]; then results+=("$work/$lang.json"); else echo "$lang:"; cat "$work/$lang.log"; fi
done
[ ${#results[@]} -gt 0 ] || exit 1
echo "zuno-voice: $tool ($("$tool" --version 2>/dev/null | head -1))"
/usr/bin/python3 "$here/prosody.py" report --csv "$out/voice_prosody.csv" --rows "$out/voice_prosody_utterances.csv" "${results[@]}"
echo "CSV: $out/voice_prosody.csv (languages), $out/voice_prosody_utterances.csv (utterances)"
[ ${#results[@]} -eq ${#langs[@]} ]

#!/usr/bin/env bash
# The starter set in an installed data folder (share/zuno-data): a voice
# folder for each shipped language, complete for its speech type by the
# voice tool's check, and a starter zuno01.ini as the clock writes it that
# enables a slot of each language with that folder and type. A German or
# Italian user must not start mute.
#   starter_set_check.sh DATA_DIR VOICE_TOOL
set -uo pipefail
data="$1" tool="$2"
# folder (also the name of its language's slot), key stem, speech type
voices=("English Engl En" "Japanese Japa Ja" "German Germ Ge" "Italian Ital It")
failed=0
fail() { echo "starter_set_check: $*"; failed=1; }

for voice in "${voices[@]}"; do
  read -r folder stem type <<<"$voice"
  dir="$data/voices/$folder"
  if [ ! -d "$dir" ]; then
    fail "no voice folder $dir"
    continue
  fi
  "$tool" check "$dir" --type "$type" || fail "$dir is not complete for type $type"
done

ini="$data/starter/zuno01.ini"
if [ ! -f "$ini" ]; then
  fail "no starter settings $ini"
  exit 1
fi
# Read whole, line ends and all.
text="$(cat "$ini"; echo .)"
text="${text%.}"
lines=$(wc -l <"$ini")
crlf=$(grep -c $'\r$' "$ini")
[ "$lines" -eq 68 ] || fail "$ini has $lines lines, not the 34 pairs the clock writes"
[ "$crlf" -eq "$lines" ] && [ "${text: -2}" = $'\r\n' ] || fail "$ini has lines not ended by CR LF"
for voice in "${voices[@]}"; do
  read -r folder stem type <<<"$voice"
  pair="*${stem}oN${type}"$'\r\n'"${folder}"$'\r\n'
  [[ "$text" == *"$pair"* ]] || fail "$ini does not enable the $folder slot with folder $folder and type $type"
done
[ "$failed" -eq 0 ] && echo "starter_set_check: ${#voices[@]} voices complete, each chosen by the starter settings"
exit "$failed"

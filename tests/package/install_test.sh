#!/usr/bin/env bash
# This build installed as the README installs it (cmake --install into a
# prefix of the test's own): the starter set it puts into share/zuno-data,
# checked with the zuno-voice it installs beside zuno.
#   install_test.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
source_dir="$1" build="$2" cmake="$3"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/zuno-install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; exit 1; }
bash "$source_dir/tests/package/starter_set_check.sh" "$prefix/share/zuno-data" "$prefix/bin/zuno-voice"

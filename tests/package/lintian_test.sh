#!/usr/bin/env bash
# The .deb as the README makes it (a Release build, then cpack), checked by
# lintian: no error and no warning. The Release build is a tree of this
# test's own, kept between runs, so a later run rebuilds only what changed.
#   lintian_test.sh SOURCE_DIR BUILD_DIR CMAKE CPACK C_COMPILER CXX_COMPILER
# Exit 77 (skipped) when lintian is not installed.
set -euo pipefail
source_dir="$1" build="$2" cmake="$3" cpack="$4" cc="$5" cxx="$6"
if ! command -v lintian >/dev/null; then
  echo "lintian_test: skipped: lintian is not installed (Debian: lintian; bash scripts/setup-deps.sh test installs it)"
  exit 77
fi
# Not the sanitizers of the test build around it.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
"$cmake" -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_TESTS=OFF -DZUNO_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
"$cmake" --build "$build" -j"$jobs" >"$build.build.log" 2>&1 || { tail -50 "$build.build.log"; exit 1; }
rm -f "$build"/zuno_*.deb
(cd "$build" && "$cpack" -G DEB >"$build.cpack.log" 2>&1) || { cat "$build.cpack.log"; exit 1; }
debs=("$build"/zuno_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "lintian_test: cpack made no single .deb"; exit 1; }
echo "lintian_test: $(basename "${debs[0]}")"
# The program's data in a folder of its own, never the user's clock
# folder's name; and no maintainer scripts, as nothing needs one.
contents="$(dpkg-deb -c "${debs[0]}")"
grep -q ' ./usr/share/zuno-data/starter/zuno01.ini$' <<<"$contents" || { echo "lintian_test: no starter settings"; exit 1; }
! grep -q ' ./usr/share/zuno/' <<<"$contents" || { echo "lintian_test: the package fills usr/share/zuno"; exit 1; }
# The starter set as the package unpacks it, checked with the zuno-voice it
# ships.
unpacked="$build.unpacked"
rm -rf "$unpacked"
dpkg-deb -x "${debs[0]}" "$unpacked"
bash "$source_dir/tests/package/starter_set_check.sh" "$unpacked/usr/share/zuno-data" "$unpacked/usr/bin/zuno-voice"
rm -rf "$unpacked"
control="$(dpkg-deb -I "${debs[0]}")"
! grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(pre|post)(inst|rm)' <<<"$control" ||
  { echo "lintian_test: the package has maintainer scripts:"; echo "$control"; exit 1; }
# Info tags are shown too, but only errors and warnings fail.
lintian --fail-on error,warning --display-info "${debs[0]}"
echo "lintian_test: no errors, no warnings"

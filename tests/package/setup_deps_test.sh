#!/usr/bin/env bash
# scripts/setup-deps.sh as an ordinary user and as root, with and without a
# usable sudo. Nothing is installed: the script runs with a PATH of fakes
# only (id, dpkg-query, apt-get, sudo), which say who the user is and which
# packages are there, and write down what they were asked.
#   setup_deps_test.sh SOURCE_DIR
set -euo pipefail
script="$1/scripts/setup-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $case_name: $*" >&2; failures=$((failures + 1)); }

# The fakes, steered by FAKE_UID, FAKE_MISSING (package names dpkg-query
# does not know), FAKE_SUDO (works or refuses) and FAKE_APT_STATUS.
mkdir "$work/bin"
cat >"$work/bin/id" <<'EOF'
#!/bin/bash
[ "$*" = "-u" ] || { echo "fake id: unexpected $*" >&2; exit 1; }
echo "$FAKE_UID"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
pkg="${*: -1}"
for m in $FAKE_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $* (as ${SUDO_BY:-the caller})" >>"$FAKE_LOG"
exit "${FAKE_APT_STATUS:-0}"
EOF
cat >"$work/bin/sudo.works" <<'EOF'
#!/bin/bash
[ "$1" = "-v" ] && exit 0
SUDO_BY=sudo exec "$@"
EOF
cat >"$work/bin/sudo.refuses" <<'EOF'
#!/bin/bash
echo "Sorry, user ann may not run sudo on desk." >&2
echo "sudo $* refused" >>"$FAKE_LOG"
exit 1
EOF
ln -s "$(command -v grep)" "$work/bin/grep"
chmod +x "$work/bin/"*
bash="$(command -v bash)"

# run NAME UID SUDO(none|works|refuses) MISSING [ARGS...]: sets status, err, log.
run() {
  case_name="$1"; local uid="$2" sudo="$3" missing="$4"; shift 4
  rm -f "$work/bin/sudo" "$work/log" && touch "$work/log"
  [ "$sudo" = none ] || cp "$work/bin/sudo.$sudo" "$work/bin/sudo"
  status=0
  env -i PATH="$work/bin" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$work/log" \
    FAKE_APT_STATUS="${apt_status:-0}" "$bash" "$script" "$@" >"$work/out" 2>"$work/err" || status=$?
  err="$(cat "$work/err")"
  log="$(cat "$work/log")"
  [ ! -s "$work/out" ] || fail "wrote to stdout: $(cat "$work/out")"
}
expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, not $1; said: $err"; }
expect_said() { case "$err" in *"$1"*) ;; *) fail "did not say \"$1\"; said: $err" ;; esac; }
expect_log() { [ "$log" = "$1" ] || fail "asked for: [$log], not [$1]"; }
# Each missing package is named once, however the message goes.
expect_named_once() {
  local p n
  for p in "$@"; do
    n=$(grep -o -w -- "$p" <<<"$err" | wc -l)
    [ "$n" -eq 1 ] || fail "named $p $n times; said: $err"
  done
}

# The fakes are what the script finds, and no real apt-get is reachable.
[ "$(PATH="$work/bin" command -v apt-get)" = "$work/bin/apt-get" ] || { echo "fake apt-get not first" >&2; exit 1; }
[ "$(FAKE_UID=1000 PATH="$work/bin" id -u)" = 1000 ] || { echo "fake id does not answer" >&2; exit 1; }

list="qt6-svg-dev flite1-dev"
install="apt-get install -y -q --no-install-recommends $list"

run "ordinary user, no sudo" 1000 none "$list" run
expect_status 1
expect_said "sudo is not installed"
expect_said "install them as root"
expect_said "su -c 'apt-get update && $install'"
expect_named_once $list
expect_log ""

run "ordinary user, sudo refuses" 1000 refuses "$list" run
expect_status 1
expect_said "sudo does not let you in"
expect_said "su -c 'apt-get update && $install'"
expect_named_once $list
expect_log "sudo -v refused"

run "ordinary user with sudo" 1000 works "$list" run
expect_status 0
expect_said "installing $list with sudo"
expect_named_once $list
expect_log "apt-get update -q (as sudo)
apt-get install -y -q --no-install-recommends $list (as sudo)"

run "root" 0 refuses "$list" run
expect_status 0
expect_said "installing $list"
expect_named_once $list
expect_log "apt-get update -q (as the caller)
apt-get install -y -q --no-install-recommends $list (as the caller)"

apt_status=100 run "root, apt-get fails" 0 none "$list" run
expect_status 1
expect_said "apt-get could not install"

run "nothing missing" 1000 none "" run
expect_status 0
[ -z "$err" ] || fail "said: $err"
expect_log ""

# The test tools include lintian, which the package test runs.
run "lintian for the tests" 1000 none "lintian" test
expect_status 1
expect_said "su -c 'apt-get update && apt-get install -y -q --no-install-recommends lintian'"
run "lintian not for running" 1000 none "lintian" run
expect_status 0
expect_log ""

run "bad use" 1000 none "" tests
expect_status 2

[ "$failures" -eq 0 ] || { echo "setup_deps_test: $failures failed" >&2; exit 1; }
echo "setup_deps_test: all cases passed"

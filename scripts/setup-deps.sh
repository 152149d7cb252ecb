#!/usr/bin/env bash
# Installs the Debian packages ZUNO needs, by use:
#   setup-deps.sh run    to build and run (the default)
#   setup-deps.sh test   to build and run the tests as well
# Running needs no sound server of its own: the PulseAudio client library
# speaks to PipeWire's pulse server as well as to PulseAudio. The tests start
# private PulseAudio servers, so the daemon is a test tool.
# Idempotent: installs only what is missing; as root directly, else via sudo.
# Without a usable sudo (a Debian installed with a root password has none)
# it says what to run as root and exits with status 1.
set -euo pipefail

RUN_PACKAGES=(
  cmake g++ make pkg-config gzip
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev
  libsndfile1-dev libpulse-dev libsamplerate0-dev
  espeak-ng espeak-ng-data libespeak-ng-dev
  flite1-dev libflite1
  fonts-ipafont-gothic fonts-ipafont-mincho
  dpkg-dev file
)
TEST_PACKAGES=(
  libgtest-dev
  pulseaudio pulseaudio-utils
  xvfb xauth x11-apps x11-utils libx11-dev libxtst-dev
  sox faketime
  xdotool desktop-file-utils appstream lintian
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0
)

case "${1:-run}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: setup-deps.sh [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

install=(apt-get install -y -q --no-install-recommends "${missing[@]}")
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  echo "setup-deps: installing ${missing[*]}" >&2
  as_root=()
else
  # sudo -v asks for the password if it needs one, and fails for a user
  # sudo does not let in; without a terminal it cannot ask.
  if ! command -v sudo >/dev/null 2>&1; then
    why="sudo is not installed"
  elif ! sudo -v; then
    why="sudo does not let you in"
  else
    why=
  fi
  if [ -n "$why" ]; then
    {
      echo "setup-deps: Debian packages are missing, and installing them needs root, but $why."
      echo "setup-deps: install them as root (su asks for root's password), then run again:"
      echo "  su -c 'apt-get update && ${install[*]}'"
    } >&2
    exit 1
  fi
  echo "setup-deps: installing ${missing[*]} with sudo (root is needed for apt-get)" >&2
  as_root=(sudo)
fi

if ! "${as_root[@]}" apt-get update -q || ! "${as_root[@]}" "${install[@]}"; then
  echo "setup-deps: apt-get could not install the missing packages; see above" >&2
  exit 1
fi

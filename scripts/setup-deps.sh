#!/usr/bin/env bash
# Installs the Debian packages ZUNO needs, by use:
#   setup-deps.sh run    to build and run (the default)
#   setup-deps.sh test   to build and run the tests as well
# Running needs no sound server of its own: the PulseAudio client library
# speaks to PipeWire's pulse server as well as to PulseAudio. The tests start
# private PulseAudio servers, so the daemon is a test tool.
# Idempotent: installs only what is missing; as root directly, else via sudo.
set -euo pipefail

RUN_PACKAGES=(
  cmake g++ make pkg-config gzip
  qt6-base-dev qt6-svg-dev libgl-dev
  libsndfile1-dev libpulse-dev
  espeak-ng espeak-ng-data libespeak-ng-dev
  flite1-dev libflite1
  fonts-ipafont-gothic fonts-ipafont-mincho
  dpkg-dev file
)
TEST_PACKAGES=(
  libgtest-dev
  pulseaudio pulseaudio-utils
  xvfb xauth x11-apps x11-utils libx11-dev
  sox faketime
  xdotool desktop-file-utils appstream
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

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  echo "setup-deps: installing ${missing[*]} with sudo (root is needed for apt-get)" >&2
  SUDO=(sudo)
fi

echo "setup-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

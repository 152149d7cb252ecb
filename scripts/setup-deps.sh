#!/usr/bin/env bash
# Installs the Debian packages ZUNO needs to build, run and test.
# Idempotent: installs only what is missing; as root directly, else via sudo.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libsndfile1-dev libpulse-dev
  libgtest-dev
  pulseaudio pulseaudio-utils
  xvfb xauth x11-apps x11-utils libx11-dev
  sox faketime xdotool
  espeak-ng espeak-ng-data libespeak-ng-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
)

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

#!/usr/bin/env bash
# Installs the Debian packages the build needs; quiet and quick when all are there.
# `setup.sh cross` also installs what the aarch64 cross test needs.
set -euo pipefail

packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  clang-format-14 clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file
  libfftw3-dev libsndfile1-dev
  libcsv-dev libhamlib-dev
  portaudio19-dev libpulse-dev libgps-dev gpsd pulseaudio pulseaudio-utils libasound2-plugins
  libsoapysdr-dev nlohmann-json3-dev libcli11-dev libhdf5-dev
  xvfb openbox x11-utils x11-apps xdotool wmctrl imagemagick libxcb1-dev)
cross=false
if [ "${1:-}" = cross ]; then
  cross=true
  packages+=(g++-aarch64-linux-gnu qemu-user qt6-base-dev:arm64 libgtest-dev:arm64
    libgmock-dev:arm64 libfftw3-dev:arm64 libsndfile1-dev:arm64 portaudio19-dev:arm64
    libpulse-dev:arm64 libgps-dev:arm64 libcsv-dev:arm64 libhamlib-dev:arm64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if $cross && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null

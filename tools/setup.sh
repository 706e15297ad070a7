#!/usr/bin/env bash
# Installs the Debian packages the game and its tests build against (Debian 12).
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libbox2d-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev openssl
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  # The icon bundle (libzip, zlib), its fuzzing (clang and its libFuzzer runtime, only a
  # recommendation of clang, which --no-install-recommends leaves out) and tools/make-promotion.sh.
  libzip-dev zlib1g-dev clang libclang-rt-dev zip ffmpeg librsvg2-bin
  xvfb xauth xdotool desktop-file-utils appstream
  # A small window manager for the window tests' fullscreen (_NET_WM_STATE_FULLSCREEN): without
  # one, X keeps a window's size whatever SDL asks.
  openbox
  # sd-bus for the desktop's push messages and notifications, and the private bus their tests start.
  libsystemd-dev dbus
  # Xlib, which the window tests read the window's pixels back through.
  libx11-dev
  # systemd-analyze, which checks the reminder timer's units and computes when it fires.
  systemd
  # The format check of tools/test.sh (tools/check-format.sh).
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

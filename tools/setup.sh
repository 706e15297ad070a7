#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the game and its tests build against (Debian 12).
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

# The game's build, test and run dependencies are listed once, in debian/control (Build-Depends,
# test-only ones marked <!nocheck>, and the package's Depends), and read from there.
control="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/debian/control"
mapfile -t packages < <(awk '
  /^#/ { next }
  /^[^ \t]/ { field = $0; sub(/:.*/, "", field); wanted = (field == "Build-Depends" || field == "Depends");
               sub(/^[^:]*:/, "") }
  wanted { print }' "$control" |
  tr ',' '\n' |
  sed -e 's/|.*//' -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/<[^>]*>//g' -e 's/:any//' -e 's/[[:space:]]//g' |
  sed -e '/^$/d' -e '/^\${/d' -e 's/^debhelper-compat$/debhelper/')

# What only the repository's own scripts use, never a package build: the compiler set and the
# benchmarks (tools/test.sh), the fuzzing (clang and its libFuzzer runtime, only a
# recommendation of clang, which --no-install-recommends leaves out), the format check, the
# package check (lintian), and tools/make-promotion.sh, make-clip.sh and make-icons.sh.
packages+=(
  build-essential libbenchmark-dev
  clang libclang-rt-dev clang-format
  lintian
  zip ffmpeg librsvg2-bin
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

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the app metadata's three screenshots (assets/desktop/screenshots/, 1280x720) with the
# game's own --screenshot, headless: the game with the bow drawn, the start page, how to play.
# Usage: tools/make-screenshots.sh [BUILD_DIR]   (default build/, which must hold the game)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build}/archery"
out="$root/assets/desktop/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

shot() { # NAME FRAME ARGS...
  local name="$1" frame="$2"
  shift 2
  "$game" --headless --size 1280x720 --data-dir "$work/$name" --screenshot "$out/$name.png" \
    --screenshot-frame "$frame" "$@" > /dev/null
}

# The first shot of tools/demo.script, caught in flight.
shot game 30 --scene Game --script "$root/tools/demo.script"
shot start-page 60 --scene StartPage
shot how-to-play 60 --scene HowToPlay
ls -l "$out"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and plays the game: in a window when there is a display, else headless on
# the demo script with its trace printed. Any arguments are passed on to the game instead
# (e.g. --fullscreen, or --headless --script FILE --trace -).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHERY_TESTS=OFF -DARCHERY_BENCH=OFF >/dev/null
cmake --build "$root/build" --target archery
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: playing the demo script headless." >&2
  set -- --headless --script "$root/tools/demo.script" --trace -
fi
exec "$root/build/archery" "$@"

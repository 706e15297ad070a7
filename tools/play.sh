#!/usr/bin/env bash
# Sets up, builds and plays the game. Until the window exists the game plays headless:
# the demo script by default, or the arguments given (e.g. --script FILE --trace -).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHERY_TESTS=OFF -DARCHERY_BENCH=OFF >/dev/null
cmake --build "$root/build" --target archery
if [ $# -eq 0 ]; then
  set -- --headless --script "$root/tools/demo.script" --trace -
fi
exec "$root/build/archery" "$@"

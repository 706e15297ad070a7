#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the game against the example promotion data in promotion/, served over https by the
# project's own server on 127.0.0.1: builds the game and archery-promo-server (when needed),
# starts the server on port 8443 when that is free (the example catalogue's video addresses
# name https://localhost:8443/), else on any free port, with a fresh authority in a temporary
# folder, and runs the game trusting it, with a fresh data folder there too (so the catalogue
# and the bundle are downloaded, not taken from an earlier run's cache). In a window when
# there is a display; else headless on tools/promotion-demo.script, which opens the
# more-games panel, with the trace printed. Any arguments are passed on to the game instead.
# The server is stopped when the game ends.
#
#   tools/play-promotion.sh [GAME ARGUMENTS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCHERY_TESTS=OFF -DARCHERY_BENCH=OFF >/dev/null
cmake --build "$build" --target archery archery-promo-server

tmp="$(mktemp -d)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
trap 'stop_server; rm -rf "$tmp"' EXIT

# Starts the server on port $1 and sets port to the one it serves on; fails when it stops
# or says nothing within 10 s.
start_server() {
  : >"$tmp/server.out"
  "$build/tools/promo-server/archery-promo-server" --root "$root/promotion" --port "$1" --ca-out "$tmp/ca.pem" \
    >"$tmp/server.out" 2>"$tmp/server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$tmp/server.out")"
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_server
  return 1
}

# Whether something on 127.0.0.1 accepts connections on port $1. Asked first, because the
# server's sockets share a port with another listener instead of failing to bind it.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

port=""
if port_taken 8443 || ! start_server 8443; then
  if ! start_server 0; then
    echo "archery-promo-server did not start:" >&2
    cat "$tmp/server.err" >&2
    exit 1
  fi
  echo "Port 8443 is taken: serving on $port; the example videos (https://localhost:8443/...) will not play." >&2
fi
echo "Promotion server: https://localhost:$port/ serving $root/promotion (authority $tmp/ca.pem)" >&2

if [ $# -eq 0 ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: opening the more-games panel headless." >&2
    set -- --headless --scene 0 --script "$root/tools/promotion-demo.script" --trace -
  fi
fi
status=0
"$build/archery" --data-dir "$tmp/data" --set "promo.host=localhost:$port" --set "net.ca_file=$tmp/ca.pem" "$@" || status=$?
exit "$status"

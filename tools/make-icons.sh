#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the app icon (assets/icons/archery.svg) into the hicolor PNG sizes the desktop menus
# look for, with SDL2_image's SVG loader: the same rasteriser the game draws its sprites with.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
icons="$root/assets/icons"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/svg2png.c" <<'SRC'
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

/* svg2png IN.svg OUT.png SIZE: rasterise the picture to fit a SIZE x SIZE square. */
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s IN.svg OUT.png SIZE\n", argv[0]);
        return 2;
    }
    const int size = atoi(argv[3]);
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : NULL;
    if (in) SDL_RWclose(in);
    if (!picture || IMG_SavePNG(picture, argv[2]) != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(picture);
    return 0;
}
SRC
# shellcheck disable=SC2046 # pkg-config prints several flags
cc -O2 -o "$tmp/svg2png" "$tmp/svg2png.c" $(pkg-config --cflags --libs SDL2_image sdl2)

for size in 48 64 128 256; do
    dir="$icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    "$tmp/svg2png" "$icons/archery.svg" "$dir/archery.png" "$size"
    echo "$dir/archery.png"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the built-in promotion clip, assets/video/promo.mp4, from the game's own sprites: the
# field with the bow, a target gliding up and down, an arrow loosed into its bullseye and a
# "+50" rising from it. 3.5 s at 30 frames a second, 480x270 H.264 without sound; the last
# frame leads into the first, so the clip loops without a jump.
#
# Needs rsvg-convert (librsvg2-bin), ffmpeg with libx264 and the DejaVu fonts. The clip is
# committed, so neither is needed to build the game: this is for making it again.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sprites="$root/assets/sprites"
out="$root/assets/video/promo.mp4"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A sprite's own SVG, drawn W x H at X,Y inside a layout: its ids take the sprite's name, since
# the rings all call their gradients by the same names.
place() { # NAME X Y W H
    sed -e '/^<?xml/d' -e "s/id=\"/id=\"$1-/g" -e "s/url(#/url(#$1-/g" \
        -e "0,/<svg /s/<svg [^>]*width=\"[^\"]*\" height=\"[^\"]*\"/<svg x=\"$2\" y=\"$3\" width=\"$4\" height=\"$5\" preserveAspectRatio=\"none\"/" \
        "$sprites/$1.svg"
}

# Layers are laid out in SVG at the clip's pixel size and rasterised once.
svg() { # NAME WIDTH HEIGHT BODY
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s">%s</svg>\n' "$2" "$3" "$4" >"$tmp/$1.svg"
    rsvg-convert -w "$2" -h "$3" -o "$tmp/$1.png" "$tmp/$1.svg"
}

# 45 clip pixels a world unit, with the sizes the game gives its sprites (scenes/GameAssets.cpp).
# The field with the bow standing at its left, 0.7 x 2.6 units.
svg field 480 270 "$(place background 0 0 480 270)$(place bow 44 92 32 117)"

# The target, 0.3 x 2.6 units: the backboard with the five rings stacked on it, biggest first.
rings=""
for r in 10:2.4 20:1.9 30:1.4 40:0.9 50:0.4; do
    h=$(awk "BEGIN { print ${r##*:} * 45 }")
    rings+="$(place "ring_${r%%:*}" 0 "$(awk "BEGIN { print (117 - $h) / 2 }")" 14 "$h")"
done
svg target 14 117 "$(place target_back 2.5 0 9 117)$rings"

# The arrow, 1.6 units long, lying flat with its tip to the right (the sprites point up).
svg arrow 82 14 "<g transform='translate(82 0) rotate(90)'>$(place arrow_head 2 0 10 14)$(place arrow_shaft 4.3 10 5.4 72)</g>"

svg plus 54 27 "$(place plus_50 0 0 54 27)"

# The animation, by the clip's time t (seconds): the arrow rests on the bow until 0.6, flies
# until 1.2, then rides the target and fades out from 2.9; a fresh arrow fades in on the bow
# from 3.2, as the clip starts. The target's middle is at TY(t) = 150 + 40 sin(2 pi t / 3.5).
ty() { echo "(150+40*sin(2*PI*($1)/3.5))"; }
hit=1.2
tip_x=390 # where the tip stops: the middle of the target, which stands at x 383..397
arrow_x="if(lt(t,0.6),40,if(lt(t,$hit),40+($tip_x-82-40)*(t-0.6)/0.6,$tip_x-82))"
arrow_y="if(lt(t,0.6),150,if(lt(t,$hit),150+($(ty $hit)-150)*(t-0.6)/0.6-25*sin(PI*(t-0.6)/0.6),$(ty t)))-7"
plus_y="$(ty $hit)-50-30*(t-$hit)"

ffmpeg -hide_banner -loglevel error -y \
    -loop 1 -framerate 30 -t 3.5 -i "$tmp/field.png" \
    -loop 1 -framerate 30 -t 3.5 -i "$tmp/target.png" \
    -loop 1 -framerate 30 -t 3.5 -i "$tmp/arrow.png" \
    -loop 1 -framerate 30 -t 3.5 -i "$tmp/arrow.png" \
    -loop 1 -framerate 30 -t 3.5 -i "$tmp/plus.png" \
    -filter_complex "
        [2:v]format=rgba,fade=t=out:st=2.9:d=0.3:alpha=1[flying];
        [3:v]format=rgba,fade=t=in:st=3.2:d=0.3:alpha=1[next];
        [4:v]format=rgba,fade=t=out:st=1.9:d=0.4:alpha=1[plus];
        [0:v][1:v]overlay=x=383:y='$(ty t)-58.5':eval=frame[a];
        [a][flying]overlay=x='$arrow_x':y='$arrow_y':eval=frame[b];
        [b][next]overlay=x=40:y=143:enable='gte(t,3.2)'[c];
        [c][plus]overlay=x=363:y='$plus_y':eval=frame:enable='between(t,$hit,2.3)'[d];
        [d]drawtext=fontfile=$font:text='ARCHERY':fontsize=34:fontcolor=white:borderw=3:bordercolor=0x7a3a12:x=(w-text_w)/2:y=16,
           drawtext=fontfile=$font:text='Hit the bullseye!':fontsize=16:fontcolor=white:borderw=2:bordercolor=0x2a5a1a:x=(w-text_w)/2:y=238,
           format=yuv420p[v]" \
    -map '[v]' -an -c:v libx264 -preset veryslow -crf 30 -tune animation -profile:v main -g 105 \
    -r 30 -frames:v 105 -movflags +faststart "$out"
echo "$out ($(stat -c %s "$out") bytes)"

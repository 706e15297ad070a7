#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the example promotion data under promotion/, laid out as the studio's server serves it:
#   games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip
#       the icon bundle: promotion/icons/*.svg at its top level, sorted, with fixed timestamps
#       and modes, so the same icons always give the same bytes;
#   videos/<game>.mp4
#       a 2.5 s promotion clip per game in CLIPS (a variant of make-clip.sh): the game's icon
#       dropping onto the field, a bounce, its name, then a fade back to the empty field so
#       the clip loops. 320x180 H.264 without sound, encoded single-threaded and bit-exact.
# The catalogue (gamespromotion.JSON) is written by hand.
#
# Needs zip, rsvg-convert (librsvg2-bin), ffmpeg with libx264 and the DejaVu fonts. What it
# makes is committed, so none of them is needed to build or test the game.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
promotion="$root/promotion"
icons="$promotion/icons"
bundle="$promotion/games/android/crosspromotion/newcrosspromotion/crosspromotionbundle.zip"
videos="$promotion/videos"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
# The games with a clip, and the title each clip shows.
CLIPS=("bullseyeblitz:Bullseye Blitz" "arrowstorm:Arrow Storm")

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The bundle. zip -X leaves out the owner and extra timestamps; the one timestamp zip keeps
# is local time, hence TZ.
mkdir "$tmp/bundle"
mapfile -t names < <(cd "$icons" && LC_ALL=C ls -- *.svg | LC_ALL=C sort)
for name in "${names[@]}"; do
    cp "$icons/$name" "$tmp/bundle/$name"
    chmod 644 "$tmp/bundle/$name"
    TZ=UTC touch -d '2024-01-01 00:00:00' "$tmp/bundle/$name"
done
mkdir -p "$(dirname "$bundle")"
rm -f "$bundle"
(cd "$tmp/bundle" && TZ=UTC zip -q -X -D -9 "$bundle" "${names[@]}")
echo "$bundle ($(stat -c %s "$bundle") bytes, ${#names[@]} icons)"

# The clips.
mkdir -p "$videos"
rsvg-convert -w 320 -h 180 -o "$tmp/field.png" "$root/assets/sprites/background.svg" # both 16:9
for clip in "${CLIPS[@]}"; do
    game="${clip%%:*}"
    title="${clip#*:}"
    out="$videos/$game.mp4"
    rsvg-convert -w 96 -h 96 -o "$tmp/$game.png" "$icons/$game.svg"
    # The icon falls from above onto y 28 by 0.5 s, squashes a little, and rests; the name
    # fades in below it from 0.7 s; from 2.1 s both fade out, leaving the field the clip
    # starts with.
    drop="if(lt(t,0.5),-96+124*(t/0.5)*(t/0.5),28-6*sin(PI*min((t-0.5)/0.25,1)))"
    ffmpeg -hide_banner -loglevel error -y \
        -loop 1 -framerate 24 -t 2.5 -i "$tmp/field.png" \
        -loop 1 -framerate 24 -t 2.5 -i "$tmp/$game.png" \
        -filter_complex "
            [1:v]format=rgba,fade=t=out:st=2.1:d=0.3:alpha=1[icon];
            [0:v][icon]overlay=x=112:y='$drop':eval=frame[a];
            [a]drawtext=fontfile=$font:text='$title':fontsize=20:fontcolor=white:borderw=2:bordercolor=0x2a5a1a:x=(w-text_w)/2:y=136:alpha='if(lt(t,0.7),0,if(lt(t,1),(t-0.7)/0.3,if(lt(t,2.1),1,max(0,(2.4-t)/0.3))))',
               format=yuv420p[v]" \
        -map '[v]' -an -c:v libx264 -threads 1 -preset veryslow -crf 30 -tune animation -profile:v main -g 60 \
        -r 24 -frames:v 60 -movflags +faststart -fflags +bitexact -flags:v +bitexact -map_metadata -1 "$out"
    echo "$out ($(stat -c %s "$out") bytes)"
done

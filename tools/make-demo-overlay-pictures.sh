#!/usr/bin/env bash
# Makes the demo pictures that the screen overlay draws from: the click-wait cursor, the volume
# indicator, a character whose eyes blink and whose mouth moves, and a background with a
# looping lighthouse lamp. ImageMagick draws them, velmo-tool converts them to the container.
# Usage: tools/make-demo-overlay-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/*.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

# Click-wait cursor, 64x16: two 16x16 frames (a pointer down, the same a little lower and
# brighter), then their masks (white where the frame shows).
arrow0='polygon 3,4 13,4 8,11'
arrow1='polygon 3,6 13,6 8,13'
convert -size 64x16 xc:'#000000' \
  -fill '#ffd6e8' -draw "$arrow0" \
  -fill '#ff77a8' -draw "translate 16,0 $arrow1" \
  -fill '#ffffff' -draw "translate 32,0 $arrow0" -draw "translate 48,0 $arrow1" "$work/anime_cursor.png"
mrp anime_cursor

# Volume indicator, 512x64 with magenta as the key: the two labels in 112x64 on the left;
# from x 112 the 400-pixel bar filled (rows 0-31) and empty (rows 32-63).
convert -size 512x64 xc:'#ff00ff' \
  -fill '#1d2b53' -draw 'roundrectangle 2,2 109,29 8,8' -draw 'roundrectangle 2,34 109,61 8,8' \
  -font "$gothic" -pointsize 14 -fill '#fff1e8' -annotate +10+21 'ボイス' -annotate +10+53 'ミュージック' \
  -fill '#ffec27' -draw 'rectangle 112,8 511,23' \
  -fill '#ffa300' -draw 'rectangle 112,8 511,10' \
  -fill '#5f574f' -draw 'rectangle 112,40 511,55' \
  -fill '#3a3530' -draw 'rectangle 112,40 511,42' "$work/p_volume.png"
mrp p_volume

# ch_mina2: the character of ch_mina, 300x520 visible, with 40 more rows below holding the
# blink frames (half-closed at x 0, closed at x 60, 60x24 each) and the open mouth (30x12 at
# x 120); the mask on the right half as the stage draws layers.
w=300 h=520
shape=(-draw "ellipse 150,110 62,72 0,360" -draw "roundrectangle 60,190 240,519 60,60"
       -draw "polygon 40,519 150,230 260,519")
convert -size ${w}x$((h + 40)) xc:'#000000' \
  -fill '#c04080' "${shape[@]}" \
  -fill '#5a2a1a' -draw "ellipse 150,80 70,52 180,360" \
  -fill '#ffe0cc' -draw "ellipse 150,118 48,50 0,360" \
  -fill '#1d2b53' -draw "ellipse 132,116 6,8 0,360" -draw "ellipse 168,116 6,8 0,360" \
  -fill '#b04040' -draw "rectangle 143,140 157,142" \
  -font "$gothic" -pointsize 28 -fill '#ffffff' -gravity south -annotate +0+80 'ミナ' \
  "$work/mina-colour.png"
# The frames go into the rows below the picture.
convert "$work/mina-colour.png" \
  \( -size 60x24 xc:'#ffe0cc' -fill '#1d2b53' -draw "ellipse 12,12 6,3 0,360" -draw "ellipse 48,12 6,3 0,360" \) \
  -geometry +0+520 -composite \
  \( -size 60x24 xc:'#ffe0cc' -fill '#1d2b53' -draw "rectangle 6,12 18,13" -draw "rectangle 42,12 54,13" \) \
  -geometry +60+520 -composite \
  \( -size 30x12 xc:'#ffe0cc' -fill '#b04040' -draw "ellipse 15,6 6,5 0,360" \) \
  -geometry +120+520 -composite "$work/mina-frames.png"
convert -size ${w}x$((h + 40)) xc:'#000000' -fill '#ffffff' "${shape[@]}" \
  -draw "ellipse 150,80 70,52 180,360" -draw "ellipse 150,118 48,50 0,360" \
  -fill '#000000' -draw "rectangle 0,520 299,559" "$work/mina-mask.png"
convert "$work/mina-frames.png" "$work/mina-mask.png" +append "$work/ch_mina2.png"
mrp ch_mina2

# BG020: a hill with a lighthouse, 800x600, and below it the lamp's four frames of 48x48
# stacked downwards from row 600 (dark, glowing, bright, glowing).
lamp=(-draw "rectangle 0,0 47,47")
convert -size 800x600 gradient:'#1d2b53-#7e2553' \
  -fill '#29366f' -draw 'ellipse 400,640 520,180 0,360' \
  -fill '#c2c3c7' -draw 'polygon 380,420 420,420 412,248 388,248' \
  -fill '#ff004d' -draw 'rectangle 388,300 412,316' -draw 'rectangle 386,360 414,376' \
  -fill '#5f574f' -draw 'rectangle 376,224 424,248' \
  -font "$mincho" -fill '#ffffff' -pointsize 28 -gravity southeast -annotate +24+20 '灯台の丘' \
  "$work/bg020-top.png"
convert -size 48x48 xc:'#3a3530' -fill '#5f574f' -draw 'circle 24,24 24,14' "$work/lamp0.png"
convert -size 48x48 xc:'#3a3530' -fill '#ffa300' -draw 'circle 24,24 24,8' "$work/lamp1.png"
convert -size 48x48 xc:'#3a3530' -fill '#fff1e8' -draw 'circle 24,24 24,2' -fill '#ffec27' -draw 'circle 24,24 24,12' "$work/lamp2.png"
convert "$work/lamp0.png" "$work/lamp1.png" "$work/lamp2.png" "$work/lamp1.png" -append \
  -background '#000000' -gravity northwest -extent 800x192 "$work/bg020-lamps.png"
convert "$work/bg020-top.png" "$work/bg020-lamps.png" -append "$work/BG020.png"
mrp BG020
echo "overlay pictures written to $out"

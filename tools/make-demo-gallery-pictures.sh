#!/usr/bin/env bash
# Makes the demo's pictures of the CG gallery and the scene memory (their screens, thumbnail
# sheets and caption strips), the event pictures of the weather scenes, and the rain, snow and
# petal sprites, with ImageMagick; velmo-tool converts them to the image container.
# Run after make-demo-pictures.sh: the thumbnails are made from the pictures in demo/cg.
# Usage: tools/make-demo-gallery-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/*.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

# Event pictures of the weather scenes.
event() {  # NAME FROM TO LABEL DRAW...
  local name="$1" from="$2" to="$3" label="$4"
  shift 4
  convert -size 800x600 gradient:"$from-$to" "$@" -font "$mincho" -fill '#ffffff' -pointsize 28 \
    -gravity southeast -annotate +24+20 "$label" "$work/$name.png"
  mrp "$name"
}
event ev_01 '#3a4a5a' '#7a8a9a' '雨の街' -fill '#2a3440' -draw 'rectangle 60,260 220,600' \
  -draw 'rectangle 260,200 420,600' -draw 'rectangle 560,300 740,600' -fill '#f0d060' \
  -draw 'rectangle 100,300 130,330' -draw 'rectangle 300,260 330,290' -draw 'rectangle 600,340 630,370'
event ev_02 '#0a1030' '#404880' '雪の夜' -fill '#e8eef8' -draw 'ellipse 400,640 560,160 180,360' \
  -fill '#fff8c0' -draw 'circle 640,110 640,150'
event ev_03 '#9fd8ff' '#ffe0f0' '桜並木' -fill '#6a4030' -draw 'rectangle 120,240 150,600' \
  -draw 'rectangle 640,220 670,600' -fill '#ffb0d0' -draw 'circle 135,220 135,330' -draw 'circle 655,200 655,310'
event ev_04 '#ff9060' '#402040' '夕焼けの丘' -fill '#201020' -draw 'ellipse 400,620 700,180 180,360'

# The gallery's pictures in their CG numbers, in the order the define file names them.
cgs=()
while read -r word name _; do
  case "$word" in FlagCGNameSet|FCGNS|flagcgnameset|fcgns) cgs+=("$name") ;; esac
done < <(iconv -f CP932 -t UTF-8 "$top/demo/velmo_define.txt" | tr -d '\r')

# A thumbnail sheet: four columns of 160x120 for `rows` rows, the highlighted cells below.
sheet() {  # OUT ROWS NAME...
  local sheetName="$1" rows="$2"
  shift 2
  convert -size 640x$((240 * rows)) xc:'#101018' "$work/$sheetName.png"
  local i=0
  for name in "$@"; do
    local c=$((i % 4)) r=$((i / 4))
    if [ -n "$name" ] && [ -f "$out/$name.mrp" ]; then
      "$tool" mrp2png "$out/$name.mrp" "$work/src-$name.png" >/dev/null
      # Only the picture's screen: BG020 carries its lamp frames below it.
      convert "$work/src-$name.png" -crop 800x600+0+0 +repage -resize 160x120! "$work/thumb.png"
      convert "$work/thumb.png" -modulate 108 -fill none -stroke '#ffec27' -strokewidth 6 \
        -draw 'rectangle 0,0 159,119' "$work/thumb-hi.png"
      convert "$work/$sheetName.png" "$work/thumb.png" -geometry +$((160 * c))+$((120 * r)) -composite \
        "$work/thumb-hi.png" -geometry +$((160 * c))+$((120 * (r + rows))) -composite "$work/$sheetName.png"
    fi
    i=$((i + 1))
  done
  mrp "$sheetName"
}
page=0
while [ $((12 * page)) -lt ${#cgs[@]} ]; do
  sheet "$(printf 'p_cgtn%02d' $((page + 1)))" 3 "${cgs[@]:$((12 * page)):12}"
  page=$((page + 1))
done
pages=$page

# The gallery and memory screens: background (0,0)-(800,600), back button normal and
# highlighted at (0,600) and (120,600), tabs highlighted at (288,600+24k) and current at
# (336,600+24k), the locked plate at (408,600) with its mask at (408,844), and the selection
# frame at (408,720) with its border-only mask at (572,720).
screen() {  # NAME TITLE TABS HEIGHT TABLABELS CELLS
  local name="$1" title="$2" tabs="$3" height="$4" labelTabs="$5" cells="$6"
  local args=()
  for k in $(seq 0 $((labelTabs - 1))); do
    local y=$((600 + 24 * k)) label=$((k + 1))
    args+=(-fill '#ff77a8' -draw "roundrectangle 288,$y 335,$((y + 23)) 5,5")
    args+=(-fill '#ffec27' -draw "roundrectangle 336,$y 383,$((y + 23)) 5,5")
    args+=(-fill '#1d2b53' -annotate +$((306 - 4 * ${#label}))+$((y + 18)) "$label" -annotate +$((354 - 4 * ${#label}))+$((y + 18)) "$label")
  done
  for k in $(seq 0 $((tabs - 1))); do
    local x=$((241 + 54 * (k % 10))) y=$((67 + 30 * (k / 10))) label=$((k + 1))
    args+=(-fill '#29366f' -draw "roundrectangle $x,$y $((x + 47)),$((y + 23)) 5,5")
    args+=(-fill '#f4f4f4' -annotate +$((x + 18 - 4 * ${#label}))+$((y + 18)) "$label")
  done
  for k in $(seq 0 $((cells - 1))); do
    local x=$((40 + 187 * (k % 4))) y=$((143 + 157 * (k / 4)))
    args+=(-fill '#0e1628' -draw "rectangle $x,$y $((x + 159)),$((y + 119))")
  done
  # Under the memory's two rows, the place of the hovered scene's caption.
  [ "$cells" -lt 12 ] && args+=(-fill '#0e1628' -draw 'roundrectangle 40,433 759,560 14,14')
  # The panel holds the whole grid (cells x 40-760, y 143-577) and the caption's place.
  convert -size 800x"$height" xc:'#000000' \
    -fill '#1d2b53' -draw 'rectangle 0,0 799,599' -fill '#29366f' -draw 'roundrectangle 24,100 775,591 12,12' \
    -font "$mincho" -fill '#fff1e8' -pointsize 34 -annotate +40+50 "$title" \
    -font "$gothic" -pointsize 14 "${args[@]}" \
    -fill '#566c86' -draw 'roundrectangle 0,600 119,629 6,6' -fill '#ff77a8' -draw 'roundrectangle 120,600 239,629 6,6' \
    -pointsize 18 -fill '#f4f4f4' -annotate +40+622 '戻る' -fill '#1d2b53' -annotate +160+622 '戻る' \
    -fill '#5f574f' -draw 'rectangle 408,600 567,719' -fill '#c2c3c7' -pointsize 40 -annotate +470+676 '？' \
    -fill '#ffffff' -draw 'rectangle 408,844 567,963' \
    -fill '#ffec27' -draw 'rectangle 408,720 571,843' \
    -fill '#ffffff' -draw 'rectangle 572,720 735,843' -fill '#000000' -draw 'rectangle 576,724 731,839' \
    "$work/$name.png"
  mrp "$name"
}
screen p_cg 'CGモード' "$pages" 1056 19 12
screen p_memory 'シーン回想' 5 964 5 8

# Scene memory: one thumbnail per scene (normal rows 0-239, under the cursor 240-479) on five
# page pictures, and one caption strip of 720x140 per scene. Scene n is the story's `VS n`; its
# thumbnail is made from the background that scene records (the one shown just before its
# `VS`), its caption from the define file's `MemoryText n` (title and text).
scenes=(BG001 BG013E ev_01 ev_02)
titles=() texts=()
while IFS=$'\t' read -r n title text; do
  titles[$n]="$title" texts[$n]="$text"
done < <(iconv -f CP932 -t UTF-8 "$top/demo/velmo_define.txt" | tr -d '\r' |
         sed -n 's/^MemoryText \([0-9]*\) "\([^"]*\)" "\([^"]*\)".*/\1\t\2\t\3/p')
[ ${#titles[@]} -eq ${#scenes[@]} ] || { echo "velmo_define.txt has ${#titles[@]} scenes, this script ${#scenes[@]}" >&2; exit 1; }
for p in 0 1 2 3 4; do
  sheet "$(printf 'p_metn%02d' $((p + 1)))" 2 "${scenes[@]:$((8 * p)):8}"
done
strips=()
for n in "${!titles[@]}"; do
  y=$((140 * n))
  strips+=(-fill '#3b4f9a' -draw "roundrectangle 0,$((y + 6)) 719,$((y + 133)) 14,14")
  strips+=(-font "$mincho" -pointsize 36 -fill '#fff1e8' -annotate +32+$((y + 62)) "${titles[$n]}")
  strips+=(-font "$gothic" -pointsize 22 -fill '#c2c3c7' -annotate +34+$((y + 108)) "${texts[$n]}")
done
# A strip is copied whole: around its plate it has the panel's colour.
convert -size 720x1400 xc:'#000000' -fill '#29366f' -draw "rectangle 0,0 719,$((140 * ${#titles[@]} - 1))" \
  "${strips[@]}" "$work/p_memoryB.png"
mrp p_memoryB

# Snow: two 16x16 flakes, each with its mask on its left.
convert -size 32x32 xc:'#000000' -fill '#ffffff' -draw 'circle 7,7 7,2' -draw 'circle 7,23 7,20' \
  -draw 'circle 23,7 23,2' -draw 'circle 23,23 23,20' "$work/ef_snow.png"
mrp ef_snow
# Petals: fourteen cells turning, their masks below them.
petals() {  # NAME CELL
  local name="$1" cell="$2" args=() masks=()
  for c in $(seq 0 13); do
    local cx=$((cell * c + cell / 2)) cy=$((cell / 2)) angle=$((c * 360 / 14))
    local rx=$((cell * 2 / 5)) ry=$((cell / 5 + 1))
    args+=(-draw "translate $cx,$cy rotate $angle ellipse 0,0 $rx,$ry 0,360")
    masks+=(-draw "translate $cx,$((cy + cell)) rotate $angle ellipse 0,0 $rx,$ry 0,360")
  done
  convert -size $((cell * 14))x$((cell * 2)) xc:'#000000' -fill '#ffb7d5' "${args[@]}" \
    -fill '#ffffff' "${masks[@]}" "$work/$name.png"
  mrp "$name"
}
petals p_rosel 24
petals p_roses 16
echo "gallery, memory and weather pictures written to $out"

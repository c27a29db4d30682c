#!/usr/bin/env bash
# Makes the save/load screen's two parts pictures, p_save and p_load (800×1733): the page
# (0,0)-(800,600) and below it the slot buttons, tabs, digits and their masks, buttons, the
# picture of a slot without thumbnail and the info panel with its mask.
# Usage: tools/make-demo-saveload.sh PATH/TO/velmo-tool   (writes demo/cg/p_save.mrp, p_load.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

parts() {  # NAME TITLE MODE-LABEL PAGE-COLOUR ACCENT
  local name=$1 title=$2 mode=$3 colour=$4 accent=$5
  local a=()
  # Page: title, the thumbnail frame, the tab row and the slot column's frame; the delete-all
  # button's normal face belongs to the page.
  a+=(-fill "$colour" -draw 'rectangle 0,0 799,599')
  a+=(-fill '#ffffff' -pointsize 30 -annotate +24+44 "$title")
  a+=(-fill '#10141f' -draw 'rectangle 13,103 656,586')
  a+=(-fill '#333c57' -draw 'rectangle 415,15 534,44' -fill '#f4f4f4' -pointsize 16 -annotate +443+36 '全て削除')
  for k in $(seq 0 9); do
    local x=$((223 + 56 * k))
    a+=(-fill '#333c57' -draw "rectangle $x,67 $((x + 47)),90" -fill '#c2c3c7' -pointsize 14)
    a+=(-annotate +$((x + 17 - 4 * (k / 9)))+84 "$((k + 1))")
  done
  # Slot buttons, normal and hovered, 128×45 (row 9 one 3 rows taller below it).
  for i in $(seq 0 9); do
    local y=$((600 + 45 * i))
    a+=(-fill '#29366f' -draw "roundrectangle 384,$y 511,$((y + 43)) 6,6")
    a+=(-fill "$accent" -draw "roundrectangle 512,$y 639,$((y + 43)) 6,6")
    a+=(-fill '#f4f4f4' -pointsize 11 -annotate +392+$((y + 16)) 'No.' -annotate +520+$((y + 16)) 'No.')
  done
  # Tabs: hovered (x 288) and current (x 336), 48×24 each.
  for k in $(seq 0 9); do
    local y=$((600 + 24 * k))
    a+=(-fill "$accent" -draw "rectangle 288,$y 335,$((y + 23))" -fill '#1d2b53' -pointsize 14)
    a+=(-annotate +$((305 - 4 * (k / 9)))+$((y + 17)) "$((k + 1))")
    a+=(-fill '#ffec27' -draw "rectangle 336,$y 383,$((y + 23))" -fill '#1d2b53')
    a+=(-annotate +$((353 - 4 * (k / 9)))+$((y + 17)) "$((k + 1))")
  done
  # Back and mode buttons, normal and hovered.
  a+=(-fill '#333c57' -draw 'rectangle 0,600 119,629' -fill "$accent" -draw 'rectangle 120,600 239,629')
  a+=(-fill '#333c57' -draw 'rectangle 0,630 119,659' -fill "$accent" -draw 'rectangle 120,630 239,659')
  a+=(-pointsize 16 -fill '#f4f4f4' -annotate +44+621 '戻る' -annotate +$((60 - 8 * ${#mode}))+651 "$mode")
  a+=(-fill '#1d2b53' -annotate +164+621 '戻る' -annotate +$((180 - 8 * ${#mode}))+651 "$mode")
  # Digits: list digits 10×13 at y 660 and info digits 12×16 at y 673, white masks on black;
  # the colour blocks beside them.
  for d in $(seq 0 9); do
    a+=(-fill '#ffffff' -pointsize 13 -annotate +$((10 * d + 1))+671 "$d")
    a+=(-pointsize 16 -annotate +$((12 * d + 2))+687 "$d")
  done
  a+=(-fill '#ffec27' -draw 'rectangle 100,660 109,672' -fill '#ffffff' -draw 'rectangle 120,673 131,688')
  # Delete-all button hovered.
  a+=(-fill "$accent" -draw 'rectangle 120,689 239,718' -fill '#1d2b53' -pointsize 16 -annotate +148+710 '全て削除')
  # A slot without thumbnail file.
  a+=(-fill '#5d275d' -draw 'rectangle 0,1053 639,1532' -fill '#f4f4f4' -pointsize 28)
  a+=(-annotate +210+1300 'NO IMAGE')
  # Info panel and its mask (opaque but for rounded corners).
  a+=(-fill '#1d2b53' -draw 'roundrectangle 0,1533 583,1632 10,10')
  a+=(-fill '#c2c3c7' -pointsize 14 -annotate +10+1562 'No.')
  a+=(-fill '#ffffff' -draw 'roundrectangle 0,1633 583,1732 10,10')
  convert -size 800x1733 xc:'#000000' -font "$gothic" "${a[@]}" "$work/$name.png"
  "$tool" png2mrp "$work/$name.png" "$out/$name.mrp"
}
parts p_save 'セーブ' 'ロードへ' '#1e4a5a' '#5fcde4'
parts p_load 'ロード' 'セーブへ' '#3d2a5a' '#ff77a8'
echo "save/load pictures written to $out"

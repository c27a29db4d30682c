#!/usr/bin/env bash
# Makes the settings screen's pictures of the demo game (p_config): the page, its option
# buttons in three looks, the font list buttons, the top buttons and the slider knob.
# Usage: tools/make-demo-settings-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/p_config.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

args=()
# Page 1: row labels, slider bars, the font name and list boxes, the preview's backdrop.
label() {  # X Y TEXT
  args+=(-fill '#f4f4f4' -annotate +$1+$2 "$3")
}
# A page title as the other screens have theirs: large, in the top left, beside the top buttons.
title() {  # TEXT
  args+=(-font "$mincho" -pointsize 34 -fill '#fff1e8' -annotate +40+50 "$1" -font "$gothic" -pointsize 16)
}
args+=(-fill '#1d2b53' -draw 'rectangle 0,0 799,599')
args+=(-fill '#29366f' -draw 'rectangle 40,70 380,430' -draw 'rectangle 400,70 780,430')
args+=(-fill '#3b5dc9' -draw 'rectangle 0,444 799,599')
title '設定'
label 70 126 '画面モード'
label 70 206 'トランジション'
label 70 315 'スキップ'
label 70 377 '選択肢のあとのスキップ'
label 420 143 '文字の速さ'
label 420 188 'オートの速さ'
label 420 236 '書体'
label 420 381 'ウィンドウの濃さ'
label 430 168 '遅'
label 722 168 '速'
for y in 151 196 389; do
  args+=(-fill '#5f574f' -draw "rectangle 459,$((y + 7)) 714,$((y + 11))")
done
args+=(-fill '#000000' -draw 'rectangle 500,240 764,266' -draw 'rectangle 500,272 764,337')
# Option buttons: normal (x 240), hovered (360), selected (480), one row of 26 per option.
options=('全画面' 'ウィンドウ' 'あり' 'なし' '既読のみ' '未読も' '続ける' '止める')
for k in "${!options[@]}"; do
  y=$((600 + 26 * k))
  args+=(-fill '#5f574f' -draw "roundrectangle 241,$((y + 1)) 358,$((y + 24)) 6,6")
  args+=(-fill '#ff77a8' -draw "roundrectangle 361,$((y + 1)) 478,$((y + 24)) 6,6")
  args+=(-fill '#ffec27' -draw "roundrectangle 481,$((y + 1)) 598,$((y + 24)) 6,6")
  args+=(-fill '#f4f4f4' -annotate +252+$((y + 19)) "${options[$k]}")
  args+=(-fill '#1d2b53' -annotate +372+$((y + 19)) "${options[$k]}" -annotate +492+$((y + 19)) "${options[$k]}")
done
# Font list up and down, normal and highlighted.
for row in 0 1; do
  y=$((600 + 22 * row))
  text=$([ $row -eq 0 ] && echo '▲' || echo '▼')
  args+=(-fill '#5f574f' -draw "roundrectangle 601,$((y + 1)) 670,$((y + 20)) 5,5")
  args+=(-fill '#ff77a8' -draw "roundrectangle 673,$((y + 1)) 742,$((y + 20)) 5,5")
  args+=(-fill '#f4f4f4' -annotate +628+$((y + 17)) "$text" -fill '#1d2b53' -annotate +700+$((y + 17)) "$text")
done
# Top buttons: defaults, delete all, return; normal at x 0, highlighted at x 120.
tops=('初期設定' '全データ削除' '戻る')
for k in "${!tops[@]}"; do
  y=$((630 + 30 * k))
  args+=(-fill '#5f574f' -draw "roundrectangle 1,$((y + 1)) 118,$((y + 28)) 6,6")
  args+=(-fill '#ff77a8' -draw "roundrectangle 121,$((y + 1)) 238,$((y + 28)) 6,6")
  args+=(-fill '#f4f4f4' -annotate +16+$((y + 21)) "${tops[$k]}" -fill '#1d2b53' -annotate +136+$((y + 21)) "${tops[$k]}")
done
# The knob, 7×19, and its mask beside it; the second one is lit.
args+=(-fill '#c2c3c7' -draw 'rectangle 744,600 750,618' -fill '#ffec27' -draw 'rectangle 744,619 750,637')
args+=(-fill '#ffffff' -draw 'rectangle 751,600 757,637')
convert -size 800x808 xc:'#000000' -font "$gothic" -pointsize 16 "${args[@]}" "$work/p_config.png"
"$tool" png2mrp "$work/p_config.png" "$out/p_config.mrp"


# Page 2: the mixer page with its ten rows, and below it the digits, knobs, marks and the
# hovered pictures of the switches, presets and buttons.
args=()
args+=(-fill '#1d2b53' -draw 'rectangle 0,0 799,599')
args+=(-fill '#29366f' -draw 'rectangle 20,180 390,530' -draw 'rectangle 402,180 780,530')
# The help line's strip (46,126)-(742,156): a hint until an item is hovered, then its line.
args+=(-fill '#29366f' -draw 'rectangle 46,126 741,155')
args+=(-fill '#8b9bb4' -annotate +54+147 '項目にマウスを重ねると、ここに説明が出ます。')
title 'サウンド設定'
label 236 192 'ミュート'
label 318 192 'サンプル'
label 618 192 'ミュート'
label 700 192 'サンプル'
rows=('マスター' '音楽' '音声' '音声2' '効果音' '環境音1' '環境音2' '環境音3' '環境音4' '環境音5')
for r in "${!rows[@]}"; do
  c=$((r / 5)); l=$((r % 5))
  x=$((382 * c)); y=$((70 * l))
  label $((40 + x)) $((212 + y)) "${rows[$r]}"
  args+=(-fill '#5f574f' -draw "rectangle $((99 + x)),$((232 + y)) $((354 + x)),$((236 + y))")
  args+=(-fill '#c2c3c7' -draw "rectangle $((243 + x)),$((198 + y)) $((258 + x)),$((213 + y))")
  [ $r -gt 0 ] && args+=(-fill '#c2c3c7' -draw "rectangle $((332 + x)),$((198 + y)) $((347 + x)),$((213 + y))")
  args+=(-fill '#000000' -draw "rectangle $((28 + 382 * c)),$((226 + y)) $((56 + 382 * c)),$((241 + y))")
done
args+=(-fill '#c2c3c7' -draw 'rectangle 332,198 347,213')
presets=('1' '2' '3' '4' '5')
for k in "${!presets[@]}"; do
  x=$((130 + 66 * k))
  args+=(-fill '#5f574f' -draw "roundrectangle $x,546 $((x + 55)),569 5,5" -fill '#f4f4f4' -annotate +$((x + 22))+563 "${presets[$k]}")
  args+=(-fill '#ff77a8' -draw "roundrectangle 296,$((600 + 24 * k)) 351,$((623 + 24 * k)) 5,5")
  args+=(-fill '#1d2b53' -annotate +318+$((617 + 24 * k)) "${presets[$k]}")
done
args+=(-fill '#5f574f' -draw 'roundrectangle 460,546 563,569 5,5' -draw 'roundrectangle 574,546 677,569 5,5')
args+=(-fill '#f4f4f4' -annotate +480+563 'ユーザー' -annotate +594+563 '初期値')
args+=(-fill '#ff77a8' -draw 'roundrectangle 344,720 447,743 5,5' -draw 'roundrectangle 344,744 447,767 5,5')
args+=(-fill '#1d2b53' -annotate +364+737 'ユーザー' -annotate +364+761 '初期値')
args+=(-fill '#5f574f' -draw 'roundrectangle 665,15 784,44 6,6' -fill '#f4f4f4' -annotate +704+36 '戻る')
args+=(-fill '#5f574f' -draw 'roundrectangle 1,691 118,718 6,6' -fill '#ff77a8' -draw 'roundrectangle 121,691 238,718 6,6')
args+=(-fill '#f4f4f4' -annotate +40+711 '戻る' -fill '#1d2b53' -annotate +160+711 '戻る')
# Digits 0-9, 8×12 each, at (408 + 8d, 600).
for d in 0 1 2 3 4 5 6 7 8 9; do
  args+=(-fill '#ffec27' -pointsize 12 -annotate +$((409 + 8 * d))+611 "$d" -pointsize 16)
done
# Knob and dragged knob with their masks at x 447; marks and hovered switches.
args+=(-fill '#c2c3c7' -draw 'rectangle 440,612 446,630' -fill '#ffec27' -draw 'rectangle 440,631 446,649')
args+=(-fill '#ffffff' -draw 'rectangle 447,612 453,649')
args+=(-fill '#ff004d' -draw 'rectangle 408,644 423,659' -fill '#00e436' -draw 'rectangle 408,628 423,643')
args+=(-fill '#ff77a8' -draw 'rectangle 424,612 439,627' -draw 'rectangle 424,628 439,643')
convert -size 800x768 xc:'#000000' -font "$gothic" -pointsize 16 "${args[@]}" "$work/p_config2.png"
"$tool" png2mrp "$work/p_config2.png" "$out/p_config2.mrp"

# The page-2 help lines, 696×30 each, one per row of the table of hovered items.
help=('すべての音の大きさ' '音楽の大きさ' '音声の大きさ' '二人目の音声の大きさ' '効果音の大きさ'
      '環境音1の大きさ' '環境音2の大きさ' '環境音3の大きさ' '環境音4の大きさ' '環境音5の大きさ'
      'この行の音を消します' 'この行のサンプルを鳴らします' '設定1を呼び出します' '設定2を呼び出します'
      '設定3を呼び出します' '設定4を呼び出します' '設定5（ユーザー設定）を呼び出します'
      '今の音量をユーザー設定に記録します' '音量を初期値に戻します')
hargs=()
for n in "${!help[@]}"; do
  hargs+=(-fill '#f4f4f4' -annotate +8+$((30 * n + 21)) "${help[$n]}")
done
convert -size 696x570 xc:'#29366f' -font "$gothic" -pointsize 16 "${hargs[@]}" "$work/p_config2b.png"
"$tool" png2mrp "$work/p_config2b.png" "$out/p_config2b.mrp"
echo "settings page 2 pictures written to $out"

#!/usr/bin/env bash
# Makes the settings screen's pictures of the demo game (p_config): the page, its option
# buttons in three looks, the font list buttons, the top buttons and the slider knob.
# Usage: tools/make-demo-settings-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/p_config.mrp)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:?usage: make-demo-settings-pictures.sh VELMO_TOOL}"
out="$top/demo/cg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gothic=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

args=()
# Page 1: row labels, slider bars, the font name and list boxes, the preview's backdrop.
label() {  # X Y TEXT
  args+=(-fill '#f4f4f4' -annotate +$1+$2 "$3")
}
args+=(-fill '#1d2b53' -draw 'rectangle 0,0 799,599')
args+=(-fill '#29366f' -draw 'rectangle 40,70 380,430' -draw 'rectangle 400,70 780,430')
args+=(-fill '#3b5dc9' -draw 'rectangle 0,444 799,599')
label 60 56 '設定'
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
echo "settings pictures written to $out"

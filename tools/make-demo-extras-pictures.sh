#!/usr/bin/env bash
# Makes the demo's pictures of the music room, the series page (its list, caption strips and
# four made-up product pages) and the ending (the staff roll and the end logo, each with its
# mask beside it), with ImageMagick; velmo-tool converts them to the image container.
# Usage: tools/make-demo-extras-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/*.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

# A button: a filled rectangle with a centred label.  ARGS... are appended to an array named
# by the caller through the global `draw`.
button() {  # X Y W H FILL TEXTCOLOUR LABEL
  draw+=(-fill "$5" -draw "rectangle $1,$2 $(($1 + $3 - 1)),$(($2 + $4 - 1))")
  draw+=(-fill "$6" -annotate +$(($1 + 10))+$(($2 + $4 * 3 / 4)) "$7")
}

# ---- Music room: background with the six track plates, then the button images below:
# back (0,600) normal and (120,600) hovered, stop (240,600) normal and (432,600) hovered,
# and per track the hovered plate at (368,636+60i) and the playing plate at (736,636+60i).
tracks=("はじまりの丘" "音の散歩道" "夕暮れの屋上" "雪の夜" "ヴェルモリア（タイトル）" "エンディング")
draw=()
for i in "${!tracks[@]}"; do
  y=$((114 + 66 * i)) hy=$((636 + 60 * i)) label="$(printf '%02d  %s' $((i + 1)) "${tracks[$i]}")"
  button 43 "$y" 368 60 '#29366f' '#c2c3c7' "$label"
  button 368 "$hy" 368 60 '#41a6f6' '#1a1c2c' "$label"
  button 736 "$hy" 368 60 '#ffcd75' '#1a1c2c' "♪ $label"
done
button 0 600 120 30 '#333c57' '#f4f4f4' '戻る'
button 120 600 120 30 '#ef7d57' '#1a1c2c' '戻る'
button 240 600 192 36 '#333c57' '#f4f4f4' '■ 停止'
button 432 600 192 36 '#ef7d57' '#1a1c2c' '■ 停止'
convert +antialias -size 1104x996 xc:'#000000' -fill '#1a1c2c' -draw 'rectangle 0,0 799,599' \
  -fill '#5d275d' -draw 'rectangle 460,114 760,500' \
  -font "$mincho" -fill '#f4f4f4' -pointsize 40 -annotate +40+70 '音楽鑑賞' \
  -pointsize 22 -fill '#ffcd75' -annotate +500+300 'Velmoria' -fill '#c2c3c7' -pointsize 16 \
  -annotate +500+330 'サウンドトラック' \
  -font "$gothic" -pointsize 22 "${draw[@]}" "$work/p_music.png"
mrp p_music

# ---- Series page: four made-up products of the same maker.
titles=("ルミナの庭" "星屑の灯台" "霧の図書館" "風見の街")
years=("2019" "2021" "2022" "2024")
covers=('#38b764' '#3b5dc9' '#73eff7' '#b13e53')
blurbs=("花の咲かない庭で、少女は光を育てる。"
        "嵐の夜、灯台守の少年が見た流れ星。"
        "霧の日だけ開く図書館と、読まれない本。"
        "風の向きで行き先の変わる街の物語。")
draw=()
for n in 1 2 3 4; do
  x=$((36 + 187 * (n - 1))) hx=$((160 * (n - 1))) c="${covers[$((n - 1))]}" t="${titles[$((n - 1))]}"
  draw+=(-fill "$c" -draw "rectangle $x,140 $((x + 159)),364" -fill '#1a1c2c' -annotate +$((x + 12))+330 "$t")
  draw+=(-fill "$c" -draw "rectangle $hx,630 $((hx + 159)),854" -fill '#ffffff' -draw "rectangle $((hx + 4)),634 $((hx + 155)),850")
  draw+=(-fill "$c" -draw "rectangle $((hx + 10)),640 $((hx + 149)),844" -fill '#1a1c2c' -annotate +$((hx + 12))+820 "$t")
done
button 665 15 120 30 '#333c57' '#f4f4f4' '戻る'
button 120 600 120 30 '#ef7d57' '#1a1c2c' '戻る'
convert +antialias -size 800x855 xc:'#000000' -fill '#262b44' -draw 'rectangle 0,0 799,599' \
  -fill '#181425' -draw 'rectangle 40,427 759,566' \
  -font "$mincho" -fill '#f4f4f4' -pointsize 36 -annotate +40+70 'シリーズ作品' \
  -font "$gothic" -pointsize 18 -fill '#8b9bb4' -annotate +44+500 '作品にマウスを重ねると紹介が出ます。' \
  -pointsize 20 "${draw[@]}" "$work/p_series.png"
mrp p_series

# Caption strips: strip n at (0, 140n).
draw=()
for n in 1 2 3 4; do
  y=$((140 * n))
  draw+=(-fill '#181425' -draw "rectangle 0,$y 719,$((y + 139))")
  draw+=(-fill "${covers[$((n - 1))]}" -pointsize 30 -annotate +20+$((y + 48)) "${titles[$((n - 1))]}")
  draw+=(-fill '#c0cbdc' -pointsize 20 -annotate +20+$((y + 90)) "${blurbs[$((n - 1))]}")
  draw+=(-fill '#8b9bb4' -pointsize 16 -annotate +20+$((y + 122)) "${years[$((n - 1))]}年 発売（架空の作品です）")
done
convert +antialias -size 720x700 xc:'#181425' -font "$gothic" "${draw[@]}" "$work/p_seriesB.png"
mrp p_seriesB

# Product pages: main picture (0,0), sub-pages (0,672) and (0,1272), each with the return and
# the three page buttons drawn; below the main picture the highlighted return button, the
# highlighted buttons for the main picture (344,600+24k) and for a sub-page (656,600+24k), and
# the pressed sub-page buttons (760,600) and (760,624).
labels=("画面1" "画面2" "Webへ")
for n in 1 2 3 4; do
  c="${covers[$((n - 1))]}" t="${titles[$((n - 1))]}"
  draw=()
  for top in 0 672 1272; do
    button 665 $((top + 15)) 120 30 '#333c57' '#f4f4f4' '戻る'
    for k in 0 1 2; do button $((443 + 114 * k)) $((top + 544)) 104 24 '#333c57' '#f4f4f4' "${labels[$k]}"; done
  done
  button 120 600 120 30 '#ef7d57' '#1a1c2c' '戻る'
  for k in 0 1 2; do
    button 344 $((600 + 24 * k)) 104 24 '#ef7d57' '#1a1c2c' "${labels[$k]}"
    button 656 $((600 + 24 * k)) 104 24 '#ffcd75' '#1a1c2c' "${labels[$k]}"
  done
  button 760 600 104 24 '#41a6f6' '#1a1c2c' "${labels[0]}"
  button 760 624 104 24 '#41a6f6' '#1a1c2c' "${labels[1]}"
  convert +antialias -size 864x1872 xc:'#000000' \
    -fill '#262b44' -draw 'rectangle 0,0 799,599' -fill "$c" -draw 'rectangle 40,100 339,500' \
    -fill '#1a1c2c' -draw 'rectangle 0,672 799,1271' -fill "$c" -draw 'rectangle 60,732 739,1172' \
    -fill '#1a1c2c' -draw 'rectangle 0,1272 799,1871' -fill "$c" -draw 'circle 400,1540 400,1720' \
    -font "$mincho" -fill '#f4f4f4' -pointsize 40 -annotate +370+160 "$t" \
    -font "$gothic" -pointsize 20 -fill '#c0cbdc' -annotate +370+220 "${blurbs[$((n - 1))]}" \
    -annotate +370+260 "${years[$((n - 1))]}年 発売" -fill '#8b9bb4' -annotate +370+300 '（架空の作品です）' \
    -fill '#1a1c2c' -pointsize 28 -annotate +100+1000 "$t — 画面1" -fill '#f4f4f4' -annotate +300+1560 "$t — 画面2" \
    -pointsize 18 "${draw[@]}" "$work/p_series_page$n.png"
  mrp "p_series_page$n"
done

# ---- Ending: the staff roll, one 50-pixel row each: names in rows 0 to 23, headings in rows
# 24 to 48; the text lies in the column (189..613) and its mask 800 pixels to the right.
names=("朝霧 ひより" "七瀬 湊" "柊 かなで" "白石 灯" "葉月 景" "小鳥遊 ゆい" "水無月 蒼" "早瀬 りん"
       "風間 奏太" "月島 しずく" "高梨 こはる" "桐生 夏芽" "藤代 晴" "楠 千尋" "雨宮 つむぎ" "ミナ役  春野 すみれ"
       "九条 透" "鳴海 航" "一ノ瀬 澪" "ヴェルモリア制作室" "冬木 ゆかり" "真白 伊織" "Velmoria Works")
headings=("企画・原案" "シナリオ" "キャラクターデザイン" "原画" "背景美術" "彩色" "演出" "音楽" "効果音"
          "ボイス収録" "出演" "プログラム" "スクリプト" "デバッグ" "品質管理" "広報" "販売" "パッケージデザイン"
          "ウェブサイト" "スペシャルサンクス" "協力" "制作進行" "プロデューサー" "ディレクター" "制作")
text=() mask=()
row() {  # ROW COLOUR SIZE TEXT
  local y=$((50 * $1 + 25 - $3 / 2))
  text+=(-fill "$2" -pointsize "$3" -annotate -305+$y "$4")
  mask+=(-fill '#ffffff' -pointsize "$3" -annotate +495+$y "$4")
}
for r in "${!names[@]}"; do row "$r" '#f4f4f4' 26 "${names[$r]}"; done
for h in "${!headings[@]}"; do row $((24 + h)) '#ffcd75' 20 "${headings[$h]}"; done
convert +antialias -size 1413x2450 xc:'#000000' -font "$gothic" -gravity north "${text[@]}" "${mask[@]}" "$work/p_endstaff.png"
mrp p_endstaff

# End logo: the picture on the left 800 pixels, its mask on the right; kept inside the column
# so that it rises over the background without leaving anything behind.
logo=(-font "$mincho" -gravity north -pointsize 76 -annotate "%s+60" 'Velmoria'
      -font "$gothic" -pointsize 24 -annotate "%s+170" 'ヴェルモリア'
      -pointsize 20 -annotate "%s+230" '遊んでくれて、ありがとう。')
place() {  # X-OFFSET COLOUR
  local args=() a
  for a in "${logo[@]}"; do args+=("${a//%s/$1}"); done
  printf '%s\0' -fill "$2" "${args[@]}"
}
mapfile -d '' picture < <(place -400 '#ffcd75')
mapfile -d '' shape < <(place +400 '#ffffff')
convert +antialias -size 1600x400 xc:'#000000' "${picture[@]}" "${shape[@]}" "$work/p_endlogo.png"
mrp p_endlogo

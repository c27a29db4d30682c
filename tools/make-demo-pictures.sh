#!/usr/bin/env bash
# Makes the demo game's pictures with ImageMagick and converts them to the image container
# with velmo-tool. Flat, clearly different colours per region keep screenshots and pixel probes
# easy to read; a little lettering keeps them pleasant to look at.
# Usage: tools/make-demo-pictures.sh PATH/TO/velmo-tool   (writes demo/cg/*.mrp)
set -euo pipefail
source "$(dirname "$0")/demo-common.sh" "$@"

# Logo and warning.
convert -size 800x600 gradient:'#1d2b53-#7e2553' \
  -font "$mincho" -fill '#fff1e8' -pointsize 72 -gravity center -annotate +0-40 'Velmoria' \
  -pointsize 24 -annotate +0+40 'ヴェルモリア' "$work/plogo.png"
mrp plogo
convert -size 800x600 xc:'#1a1a1a' -font "$gothic" -fill '#ffec27' -pointsize 30 -gravity center \
  -annotate +0-60 'この物語はフィクションです。' -fill '#c2c3c7' -pointsize 20 \
  -annotate +0+10 '登場する人物・団体・名称は架空のものです。' "$work/pwarn.png"
mrp pwarn

# Title menu: the title picture with its nine items, and below it the highlighted items.
items=("はじめから" "つづきから" "CGモード" "シーン回想" "音楽鑑賞" "設定" "サウンド設定" "シリーズ" "終了")
args=()
for i in "${!items[@]}"; do
  y=$((212 + 36 * i))
  args+=(-fill '#29366f' -draw "rectangle 40,$y 295,$((y + 29))")
  args+=(-fill '#f4f4f4' -annotate +56+$((y + 22)) "${items[$i]}")
  hy=$((600 + 30 * i))
  args+=(-fill '#ff77a8' -draw "rectangle 256,$hy 511,$((hy + 29))")
  args+=(-fill '#1d2b53' -annotate +272+$((hy + 22)) "${items[$i]}")
done
convert -size 800x870 xc:'#000000' \
  -fill '#5fcde4' -draw 'rectangle 0,0 799,599' \
  -fill '#3b5dc9' -draw 'rectangle 0,420 799,599' \
  -font "$mincho" -fill '#ffffff' -pointsize 64 -annotate +360+140 'Velmoria' \
  -font "$gothic" -pointsize 20 "${args[@]}" "$work/p_menu.png"
mrp p_menu

# Trial menu: the menu picture with its three items on the right, and below it the three
# highlighted items side by side.
trial=("はじめから" "つづきから" "終了")
targs=()
for i in "${!trial[@]}"; do
  y=$((61 + 75 * i))
  targs+=(-fill '#29366f' -draw "rectangle 516,$y 755,$((y + 67))")
  targs+=(-fill '#f4f4f4' -annotate +560+$((y + 42)) "${trial[$i]}")
  hx=$((240 * i))
  targs+=(-fill '#ff77a8' -draw "rectangle $hx,668 $((hx + 239)),735")
  targs+=(-fill '#1d2b53' -annotate +$((hx + 44))+710 "${trial[$i]}")
done
convert -size 800x736 xc:'#000000' \
  -fill '#ab5236' -draw 'rectangle 0,0 799,599' \
  -font "$mincho" -fill '#fff1e8' -pointsize 56 -annotate +60+520 'Velmoria' \
  -pointsize 22 -annotate +64+560 '体験版' \
  -font "$gothic" -pointsize 24 "${targs[@]}" "$work/p_trialmenu.png"
mrp p_trialmenu

# Yes/no dialog: box, its mask, work area, buttons and message strips.
strips=()
strip() {  # Y TEXT
  strips+=(-fill '#333c57' -draw "rectangle 144,$1 367,$(($1 + 29))" -fill '#f4f4f4' -annotate +152+$(($1 + 21)) "$2")
}
strip 260 'タイトルに戻りますか？'
strip 290 'シーン回想に戻りますか？'
strip 320 'ゲームを終了しますか？'
strip 350 '設定を元に戻しますか？'
strip 380 'データを全て消しますか？'
strip 410 '上書きしますか？'
strip 500 '全て削除しますか？'
convert -size 500x530 xc:'#000000' \
  -fill '#94b0c2' -draw 'roundrectangle 0,0 239,129 12,12' \
  -fill '#38b764' -draw 'rectangle 27,86 98,108' -fill '#b13e53' -draw 'rectangle 141,86 212,108' \
  -fill '#ffffff' -draw 'roundrectangle 0,130 239,259 12,12' \
  -fill '#566c86' -draw 'rectangle 260,0 499,129' \
  -fill '#38b764' -draw 'rectangle 0,260 71,282' -fill '#b13e53' -draw 'rectangle 0,283 71,305' \
  -fill '#a7f070' -draw 'rectangle 72,260 143,282' -fill '#ef7d57' -draw 'rectangle 72,283 143,305' \
  -font "$gothic" -pointsize 16 -fill '#ffffff' \
  -annotate +20+277 'はい' -annotate +14+300 'いいえ' -annotate +92+277 'はい' -annotate +86+300 'いいえ' \
  -annotate +47+103 'はい' -annotate +155+103 'いいえ' \
  "${strips[@]}" "$work/p_MsgBox20.png"
mrp p_MsgBox20

# Rule pictures of the pattern transitions: levels 0 to 31 in blue.
convert -size 800x600 xc: -fx 'floor((atan2(j-300,i-400)+pi)/(2*pi)*31.999)/255' \
  -channel RG -evaluate set 0 +channel "$work/pef_clo.png"
mrp pef_clo
convert -size 800x600 xc: -fx 'floor(min(hypot(i-400,j-300)/500,1)*31.999)/255' \
  -channel RG -evaluate set 0 +channel "$work/pef_cir.png"
mrp pef_cir

# Message window: frame graphic (rows 136-291) and its mask, the darkening mask of the body,
# nine buttons of 64×18 (normal, highlighted, their masks), then two work areas left black.
# A button is dark with a light rim, so that it reads over dark and bright pictures alike; its
# mask is the same shape.
labels=("SAVE" "LOAD" "CONFIG" "SOUND" "SKIP" "AUTO" "VOICE" "LOG" "TITLE")
buttons=()
for i in "${!labels[@]}"; do
  y=$((604 + 18 * i))
  for x in 0 64 128 192; do
    case $x in 0) fill='#1d2b53' rim='#c2c3c7' ;; 64) fill='#ff77a8' rim='#ffffff' ;; *) fill='#ffffff' rim='#ffffff' ;; esac
    buttons+=(-fill "$fill" -stroke "$rim" -strokewidth 1 -draw "roundrectangle $((x + 1)),$((y + 1)) $((x + 62)),$((y + 16)) 4,4" -stroke none)
  done
  buttons+=(-fill '#ffffff' -annotate +$((32 - 4 * ${#labels[$i]}))+$((y + 13)) "${labels[$i]}")
  buttons+=(-fill '#1d2b53' -annotate +$((96 - 4 * ${#labels[$i]}))+$((y + 13)) "${labels[$i]}")
done
convert -size 800x1078 xc:'#000000' \
  -fill none -stroke '#c2c3c7' -strokewidth 3 -draw 'roundrectangle 4,139 795,289 10,10' \
  -stroke '#ffffff' -draw 'roundrectangle 4,295 795,445 10,10' -stroke none \
  -fill '#ffffff' -draw 'roundrectangle 6,450 793,601 10,10' \
  -font "$gothic" -pointsize 11 "${buttons[@]}" "$work/p_message.png"
mrp p_message

# Log screen: the frame (0,0)-(800,600) with its mask at x 928, four scroll buttons of 32×74 at
# x 800 (highlighted at 832, masks at 864 and 896), the return button below the frame (masks
# at x 240 and 360) and the 16×16 voice button (masks at x 16 and 32).
# Buttons 0 and 3 move three entries and carry two arrows, 1 and 2 move one and carry one.
logargs=()
arrow() {  # CENTRE-X CENTRE-Y up|down COLOUR
  local x=$1 y=$2 tip=$(($2 - 6)) base=$(($2 + 6))
  [ "$3" = down ] && { tip=$(($2 + 6)); base=$(($2 - 6)); }
  logargs+=(-fill "$4" -draw "polygon $((x - 8)),$base $((x + 8)),$base $x,$tip")
}
for i in 0 1 2 3; do
  y=$((145 + 79 * i))
  logargs+=(-fill '#29366f' -draw "roundrectangle 800,$y 831,$((y + 73)) 6,6")
  logargs+=(-fill '#ff77a8' -draw "roundrectangle 832,$y 863,$((y + 73)) 6,6")
  logargs+=(-fill '#ffffff' -draw "roundrectangle 864,$y 927,$((y + 73)) 6,6")
  direction=$([ $i -lt 2 ] && echo up || echo down)
  case $i in 0|3) centres="$((y + 27)) $((y + 46))" ;; *) centres="$((y + 37))" ;; esac
  for cy in $centres; do
    arrow 816 "$cy" "$direction" '#f4f4f4'
    arrow 848 "$cy" "$direction" '#1d2b53'
  done
done
convert -size 1728x646 xc:'#000000' \
  -fill '#1d2b53' -draw 'rectangle 0,0 799,599' \
  -fill none -stroke '#c2c3c7' -strokewidth 3 -draw 'roundrectangle 8,8 791,591 12,12' -stroke none \
  -fill '#a0a0a0' -draw 'rectangle 928,0 1727,599' \
  -fill '#ffffff' -draw 'rectangle 928,0 1727,60' \
  -fill none -stroke '#ffffff' -strokewidth 5 -draw 'roundrectangle 936,8 1719,591 12,12' -stroke none \
  -font "$gothic" -pointsize 28 -fill '#f4f4f4' -annotate +24+44 'メッセージログ' \
  -pointsize 22 "${logargs[@]}" \
  -fill '#29366f' -draw 'roundrectangle 0,600 119,629 6,6' -fill '#ff77a8' -draw 'roundrectangle 120,600 239,629 6,6' \
  -fill '#ffffff' -draw 'roundrectangle 240,600 479,629 6,6' \
  -fill '#f4f4f4' -annotate +38+623 '戻る' -fill '#1d2b53' -annotate +158+623 '戻る' \
  -fill '#ffec27' -draw 'circle 8,638 8,631' -fill '#ffffff' -draw 'circle 24,638 24,631' -draw 'rectangle 32,630 47,645' \
  -fill '#1d2b53' -pointsize 12 -annotate +3+643 '♪' "$work/p_message_log.png"
mrp p_message_log

# Auto and skip indicator: four frames each of 88×36, their masks beside them.
frames=()
for f in 0 1 2 3; do
  shade=$((120 + 45 * f))
  for k in 0 1; do
    y=$((144 * k + 36 * f))
    word=$([ "$k" = 0 ] && echo AUTO || echo SKIP)
    frames+=(-fill "rgb($shade,$shade,255)" -draw "roundrectangle 2,$((y + 4)) 85,$((y + 31)) 8,8")
    frames+=(-fill '#1d2b53' -annotate +20+$((y + 25)) "$word")
    frames+=(-fill '#ffffff' -draw "roundrectangle 90,$((y + 4)) 173,$((y + 31)) 8,8")
  done
done
convert -size 176x288 xc:'#000000' -font "$gothic" -pointsize 18 "${frames[@]}" "$work/p_as_icon.png"
mrp p_as_icon

# Backgrounds.
bg() {  # NAME FROM TO LABEL
  convert -size 800x600 gradient:"$2-$3" -font "$mincho" -fill '#ffffff' -pointsize 28 \
    -gravity southeast -annotate +24+20 "$4" "$work/$1.png"
  mrp "$1"
}
bg BG001 '#87ceeb' '#f0e68c' '丘の上'
bg BG002 '#2e8b57' '#98fb98' '森の小道'
bg BG003 '#708090' '#d3d3d3' '駅前'
bg BG007 '#8b4513' '#f4a460' '教室'
bg BG010 '#191970' '#4169e1' '夜の港'
bg BG011 '#ff7f50' '#ffd700' '夕暮れ'
bg BG012 '#483d8b' '#e6e6fa' '図書館'
bg BG013E '#ffa07a' '#fff5ee' '屋上（夕）'
bg BG013N '#000033' '#333366' '屋上（夜）'
bg bgb '#000000' '#202020' ' '
# Characters: the visible picture on the left half, its mask (white opaque, black clear) on
# the right half, as the stage draws layers.
character() {  # NAME BODY HAIR LABEL
  local w=300 h=520
  local shape=(-draw "ellipse 150,110 62,72 0,360" -draw "roundrectangle 60,190 240,519 60,60"
               -draw "polygon 40,519 150,230 260,519")
  convert -size ${w}x${h} xc:none \
    -fill "$2" "${shape[@]}" \
    -fill "$3" -draw "ellipse 150,80 70,52 180,360" \
    -fill '#ffe0cc' -draw "ellipse 150,118 48,50 0,360" \
    -fill '#1d2b53' -draw "ellipse 132,116 6,8 0,360" -draw "ellipse 168,116 6,8 0,360" \
    -font "$gothic" -pointsize 28 -fill '#ffffff' -gravity south -annotate +0+40 "$4" \
    -background '#000000' -flatten "$work/$1-colour.png"
  convert -size ${w}x${h} xc:'#000000' -fill '#ffffff' "${shape[@]}" \
    -draw "ellipse 150,80 70,52 180,360" -draw "ellipse 150,118 48,50 0,360" "$work/$1-mask.png"
  convert "$work/$1-colour.png" "$work/$1-mask.png" +append "$work/$1.png"
  mrp "$1"
}
character ch_mina '#c04080' '#5a2a1a' 'ミナ'
character ch_kai '#3060c0' '#202020' 'カイ'

# Choice window: normal plate, highlighted plate, their mask, the plate kept under the
# choices while the window is open, and its mask (56 rows each).
convert -size 586x280 xc:'#000000' \
  -fill '#29366f' -draw 'roundrectangle 2,6 581,49 18,18' \
  -fill '#ff77a8' -draw 'roundrectangle 2,62 581,105 18,18' \
  -fill '#ffffff' -draw 'roundrectangle 2,118 581,161 18,18' \
  -fill '#1d2b53' -draw 'roundrectangle 2,174 583,217 18,18' \
  -fill '#a0a0a0' -draw 'roundrectangle 2,230 583,273 18,18' "$work/p_select.png"
mrp p_select
bash "$top/tools/make-demo-settings-pictures.sh" "$tool"

# Save/load screen: its own script.
bash "$top/tools/make-demo-saveload.sh" "$tool"

# The gallery, the scene memory and the weather: their own script, made from the pictures above.
bash "$top/tools/make-demo-gallery-pictures.sh" "$tool"

# The music room, the series page and the ending: their own script.
bash "$top/tools/make-demo-extras-pictures.sh" "$tool"
echo "pictures written to $out"

#!/usr/bin/env bash
# Kills the game at every moment of a save from the save screen, under gdb, and checks that the
# save file and the save picture are each the old one or a whole new one, never cut. The
# moments (tools/kill-save.py) are before and after each call that writes them: the opening of
# the temporary file, every write, the fsync, the rename and the folder's fsync after it.
# Plays the demo under Xvfb in a scratch copy of build/play/game; the player's own saves are
# not touched.
# Usage: tools/kill-save.sh [PASSES]   (each pass kills once at every moment, 2 by default:
#        the first overwrites slot 1, which has a picture, the second saves into empty slot 2)
# VELMO_DISPLAY picks the X display number (the first free one from 71 by default).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
passes="${1:-2}"

xvfb_packages="gdb"
source "$top/tools/xvfb-common.sh"
export SDL_AUDIODRIVER=dummy
velmo_signal=KILL
tool="$play/velmo-tool"

game="$work/game"
cp -r "$play/game" "$game"
rm -f "$game"/velmo_save.sav* "$game"/velmo_system.dat* "$game"/cg/p_SaveThumb*
cd "$game"

start() {
  ./velmo >"$work/stderr.txt" 2>&1 &
  velmo=$!
  wait_for_window
  window_origin
}
click() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; xdotool click 1; }
stop() {
  kill -9 "$velmo" 2>/dev/null || true
  wait "$velmo" 2>/dev/null || true
  velmo=""
}
# A new game, LINES clicks into the story, then the save screen.
to_save_screen() {
  sleep 10  # the logo and the warning
  click 100 227
  sleep 3
  for ((i = 0; i < $1; i++)); do click 400 540; sleep 1.5; done
  click 226 465  # the bar's SAVE button
  sleep 2
}
row() { click 700 $((125 + 48 * $1)); }

# What a save file is: "old" (the bytes before), "new" (a whole save file whose slot holds a
# game), or "CUT".
save_state() {
  local slot=$1 old=$2
  if [ -f velmo_save.sav ] && cmp -s velmo_save.sav "$old"; then echo old; return; fi
  if [ "$(stat -c %s velmo_save.sav 2>/dev/null || echo 0)" != 3136020 ]; then echo CUT; return; fi
  "$tool" unscramble velmo_save.sav "$work/plain" >/dev/null 2>&1 || { echo CUT; return; }
  python3 - "$work/plain" "$slot" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
s = data[int(sys.argv[2]) * 31360:][:31360]
ok = len(data) == 3136000 and s[0x1F] == 1 and 1 <= s[0x24] <= 12 and s[0x11A] != 0
print("new" if ok else "CUT")
EOF
}
# What a save picture is: "old" (the bytes before, or none when there was none), "new" (a
# whole 640x480 picture) or "CUT".
picture_state() {
  local file=$1 old=$2
  if [ ! -e "$file" ]; then [ -e "$old" ] && echo CUT || echo old; return; fi
  if [ -e "$old" ] && cmp -s "$file" "$old"; then echo old; return; fi
  "$tool" mrp2png "$file" "$work/p.png" >/dev/null 2>&1 || { echo CUT; return; }
  [ "$(identify -format %wx%h "$work/p.png" 2>/dev/null)" = 640x480 ] && echo new || echo CUT
}

# The old state: a game saved into slot 1 (number 0 in the file), a line before the one that
# the passes save.
start
to_save_screen 4
row 0
sleep 3
stop
cp velmo_save.sav "$work/old.sav"
cp cg/p_SaveThumb00.mrp "$work/old00.mrp"
rm -f cg/p_SaveThumb01.mrp

# The moments of one save, counted once without a kill.
start
to_save_screen 5
KILL_AT=0 KILL_LOG="$work/moments.txt" KILL_GAME="$game" gdb -q -batch -p "$velmo" -x "$top/tools/kill-save.py" >/dev/null 2>&1 &
gdbpid=$!
sleep 2
row 0
sleep 1
click 340 330  # yes, overwrite
sleep 4
kill "$gdbpid" 2>/dev/null || true
wait "$gdbpid" 2>/dev/null || true
stop
moments=$(wc -l <"$work/moments.txt")
echo "one save has $moments moments:"
sed 's/^/  /' "$work/moments.txt"

kills=0
bad=0
for ((pass = 0; pass < passes; pass++)); do
  slot=$((pass % 2))  # 0: overwrite slot 1 (it has a picture); 1: empty slot 2
  for ((at = 1; at <= moments; at++)); do
    cp "$work/old.sav" velmo_save.sav
    cp "$work/old00.mrp" cg/p_SaveThumb00.mrp
    rm -f cg/p_SaveThumb01.mrp cg/*.tmp velmo_save.sav.tmp
    start
    to_save_screen 5
    : >"$work/kill.txt"
    KILL_AT=$at KILL_LOG="$work/kill.txt" KILL_GAME="$game" gdb -q -batch -p "$velmo" -x "$top/tools/kill-save.py" >/dev/null 2>&1 &
    gdbpid=$!
    sleep 2
    row "$slot"
    if [ "$slot" = 0 ]; then sleep 1; click 340 330; fi
    for _ in $(seq 100); do kill -0 "$velmo" 2>/dev/null || break; sleep 0.1; done
    killed="$(tail -n 1 "$work/kill.txt")"
    if kill -0 "$velmo" 2>/dev/null; then killed="(not reached: $killed)"; fi
    kill "$gdbpid" 2>/dev/null || true
    wait "$gdbpid" 2>/dev/null || true
    stop
    kills=$((kills + 1))
    s=$(save_state "$slot" "$work/old.sav")
    p=$(picture_state "cg/p_SaveThumb0$slot.mrp" "$work/old0$slot.mrp")
    left="$(ls velmo_save.sav.tmp cg/*.tmp 2>/dev/null | tr '\n' ' ' || true)"
    echo "kill $kills (slot $((slot + 1)), moment $killed): save file $s, picture $p${left:+, left: $left}"
    if [ "$s" = CUT ] || [ "$p" = CUT ]; then bad=$((bad + 1)); fi
  done
done

# The next start after a kill that left temporary files: it reads the old save file without a
# word, and the next save replaces the temporary files.
cp "$work/old.sav" velmo_save.sav
head -c 100000 "$work/old.sav" >velmo_save.sav.tmp
head -c 5000 "$work/old00.mrp" >cg/p_SaveThumb00.mrp.tmp
start
to_save_screen 5
row 0
sleep 1
click 340 330
sleep 3
stop
after="$(save_state 0 "$work/old.sav"), picture $(picture_state cg/p_SaveThumb00.mrp "$work/old00.mrp")"
left="$(ls velmo_save.sav.tmp cg/*.tmp 2>/dev/null | tr '\n' ' ' || true)"
said="$(grep -c 'velmo_save' "$work/stderr.txt" || true)"
echo "start over left-over temporary files: save file $after; left: ${left:-none}; lines about the save file on stderr: $said"
if [ -n "$left" ] || [ "$said" != 0 ]; then bad=$((bad + 1)); fi

echo "$kills kills, $bad cut"
[ "$bad" = 0 ]

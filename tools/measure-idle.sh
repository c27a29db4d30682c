#!/usr/bin/env bash
# Plays the demo under Xvfb and reads from /proc what the program costs while nothing moves:
# the time until its window is mapped, then CPU (% of one core, per thread), resident memory
# and threads on the title menu and at the story's third click wait.
# Usage: tools/measure-idle.sh [SECONDS]   (each measurement lasts SECONDS, 10 by default)
# SDL_AUDIODRIVER is honoured (dummy by default, so that a run has no sound card to find).
# VELMO_DISPLAY picks the X display number (the first free one from 71 by default).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"

source "$top/tools/xvfb-common.sh"
game="$play/game"

cd "$game"
start=$(date +%s%N)
./velmo >/dev/null 2>&1 &
velmo=$!
wait_for_window
echo "window mapped after $((($(date +%s%N) - start) / 1000000)) ms"
# Clicks are aimed at the game's picture wherever the window came to lie.
window_origin
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }

ticks() { awk '{print $14 + $15}' "$1"; }
measure() {
  local label="$1" hz total0 total1 per="" t
  hz=$(getconf CLK_TCK)
  declare -A before
  for t in /proc/"$velmo"/task/*; do before[$t]=$(ticks "$t/stat"); done
  total0=$(ticks /proc/"$velmo"/stat)
  sleep "$seconds"
  total1=$(ticks /proc/"$velmo"/stat)
  for t in /proc/"$velmo"/task/*; do
    per="$per $(cat "$t/comm")=$(awk -v a="${before[$t]:-0}" -v b="$(ticks "$t/stat")" -v s="$seconds" -v hz="$hz" \
      'BEGIN {printf "%.2f", 100 * (b - a) / hz / s}')%"
  done
  awk -v a="$total0" -v b="$total1" -v s="$seconds" -v hz="$hz" -v l="$label" \
    'BEGIN {printf "%s: CPU %.2f %% of a core over %d s", l, 100 * (b - a) / hz / s, s}'
  echo " ($per ); $(grep -E '^(VmRSS|RssAnon|RssFile|Threads)' /proc/"$velmo"/status | tr -s '\t\n ' ' ')"
}

sleep 12  # the logo, then the title's fade
measure "title menu"
click 100 227  # the first item: a new game
sleep 3
for _ in 1 2 3; do click 400 540; sleep 2; done
sleep 3
import -window root -crop "800x600+$X+$Y" "$top/build/play/idle-click-wait.png" 2>/dev/null || true
measure "click wait"

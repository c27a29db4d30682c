#!/usr/bin/env bash
# Makes the demo game's movie: two demo backgrounds fading into each other with a white square
# sweeping across, over a two-note tone, as MPEG-1 video with MP2 sound (the format
# the game's movies come in). Small on purpose: a few seconds, a few hundred kilobytes.
# Usage: tools/make-demo-movie.sh PATH/TO/velmo-tool   (writes demo/movie/opening.mpg)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:?usage: make-demo-movie.sh VELMO_TOOL}"
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed: apt-get install ffmpeg" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$top/demo/movie"

"$tool" mrp2png "$top/demo/cg/BG001.mrp" "$work/a.png"
"$tool" mrp2png "$top/demo/cg/BG002.mrp" "$work/b.png"

# 3 seconds at 25 frames a second, 800x600 (the game scales it to the rectangle it plays in).
# Every frame differs: the pictures cross-fade and a white square sweeps across.
ffmpeg -hide_banner -loglevel error -y \
  -loop 1 -framerate 25 -t 3 -i "$work/a.png" \
  -loop 1 -framerate 25 -t 3 -i "$work/b.png" \
  -f lavfi -i "color=white:s=80x80:r=25:d=3" \
  -f lavfi -i "sine=frequency=440:duration=1.5:sample_rate=44100" \
  -f lavfi -i "sine=frequency=660:duration=1.5:sample_rate=44100" \
  -filter_complex "[0:v]scale=800:600,format=yuv420p[a];[1:v]scale=800:600,format=yuv420p[b];\
[a][b]blend=all_expr='A*(1-T/3)+B*(T/3)'[mix];[mix][2:v]overlay=x='mod(t*320,720)':y=260[v];\
[3:a][4:a]concat=n=2:v=0:a=1,aformat=channel_layouts=stereo[s]" \
  -map "[v]" -map "[s]" -t 3 \
  -c:v mpeg1video -q:v 20 -g 25 -r 25 -c:a mp2 -b:a 96k -ar 44100 -f mpeg \
  "$top/demo/movie/opening.mpg"
ls -l "$top/demo/movie/opening.mpg"

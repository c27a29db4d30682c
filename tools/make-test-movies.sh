#!/usr/bin/env bash
# Makes the tests' stereo movies: a flat picture over a 330 Hz tone on the left and an 880 Hz
# tone a third as loud on the right, as MPEG-1 with MP2 sound at 44.1 and 48 kHz, so that a
# movie's sound with its channels swapped shows.
# Usage: tools/make-test-movies.sh   (writes tests/data/movie/left-right-*.mpg)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed: apt-get install ffmpeg" >&2; exit 1; }
mkdir -p "$top/tests/data/movie"
for rate in 44100 48000; do
  ffmpeg -hide_banner -loglevel error -y -bitexact \
    -f lavfi -i "color=0x305070:s=80x60:r=25:d=1.4" \
    -f lavfi -i "aevalsrc=0.4578*sin(2*PI*330*t)|0.1526*sin(2*PI*880*t):s=$rate:d=1.4" \
    -map 0:v -map 1:a -t 1.4 -c:v mpeg1video -q:v 31 -g 25 -r 25 -c:a mp2 -b:a 192k -ar "$rate" -f mpeg \
    "$top/tests/data/movie/left-right-$rate.mpg"
done
ls -l "$top"/tests/data/movie/left-right-*.mpg

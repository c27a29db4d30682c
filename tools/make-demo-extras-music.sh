#!/usr/bin/env bash
# Makes the demo's music tracks 3, 4 and 6 (the music room plays 1 to 6, the ending plays 6),
# in the manner of make-demo-sounds.sh: a just-intonation chord whose every frequency fits a
# whole number of cycles into the track, under plucked notes; encoded with oggenc and wrapped
# as packed sounds with velmo-tool.
# Usage: tools/make-demo-extras-music.sh PATH/TO/velmo-tool   (writes demo/bgm/03, 04, 06.eog)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:?usage: make-demo-extras-music.sh VELMO_TOOL}"
for program in sox oggenc bc; do
  command -v "$program" >/dev/null || { echo "$program is needed: apt-get install sox vorbis-tools bc" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$top/demo/bgm"

track() {  # OUT SECONDS BEAT "CHORD HZ..." "MELODY HZ..." (0 = rest)
  local out="$1" seconds="$2" beat="$3" chord="$4" melody="$5" i=0 parts=()
  for f in $chord; do
    sox -n -r 44100 -c 1 "$work/pad$i.wav" synth "$seconds" sine "$f"
    parts+=(-v 0.12 "$work/pad$i.wav")
    i=$((i + 1))
  done
  local notes=() n=0
  for f in $melody; do
    if [ "$f" = 0 ]; then
      sox -n -r 44100 -c 1 "$work/note$n.wav" trim 0 "$beat"
    else
      sox -n -r 44100 -c 1 "$work/note$n.wav" synth "$beat" pluck "$f" fade q 0.003 "$beat" "$(echo "$beat / 3" | bc -l)"
    fi
    notes+=("$work/note$n.wav")
    n=$((n + 1))
  done
  sox "${notes[@]}" "$work/melody.wav"
  sox -m "${parts[@]}" -v 0.5 "$work/melody.wav" -c 2 -b 16 "$work/track.wav" trim 0 "$seconds"
  oggenc -Q -q 1 -o "$work/track.ogg" "$work/track.wav"
  "$tool" wav2eog "$work/track.ogg" "$out"
}
# The evening roof (3): F major, 6 s.
track "$top/demo/bgm/03.eog" 6 0.375 "87.5 175 218.5 262.5" \
  "698.46 0 659.25 0 587.33 523.25 0 0 440 0 523.25 0 587.33 0 0 0"
# A snowy night (4): E minor, 6 s.
track "$top/demo/bgm/04.eog" 6 0.375 "82.5 165 198 247.5" \
  "659.25 0 493.88 0 587.33 0 493.88 0 392 0 440 0 493.88 0 0 0"
# The ending (6): C major, slow, 8 s, played once.
track "$top/demo/bgm/06.eog" 8 1 "65.5 131 163.75 196.5" \
  "523.25 659.25 783.99 659.25 698.46 587.33 523.25 0"
du -ch "$top"/demo/bgm/0[346].eog | tail -1

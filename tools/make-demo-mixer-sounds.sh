#!/usr/bin/env bash
# Makes the looping samples of the settings screen's mixer page: one per volume row, loose in
# demo/voice (found after the sound pack), and music track 99 in demo/bgm.
# Usage: tools/make-demo-mixer-sounds.sh PATH/TO/velmo-tool
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:?usage: make-demo-mixer-sounds.sh VELMO_TOOL}"
for program in espeak-ng sox oggenc; do
  command -v "$program" >/dev/null || { echo "$program is needed: apt-get install espeak-ng sox vorbis-tools" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

eog() {  # IN.wav OUT.eog
  sox "$1" -b 16 "$work/enc.wav"
  oggenc -Q -q 0 -o "$work/enc.ogg" "$work/enc.wav"
  "$tool" wav2eog "$work/enc.ogg" "$2"
}
# A tone that holds a whole number of cycles in the loop, so that it repeats with no step.
tone() {  # NAME HZ SECONDS
  sox -n -r 22050 -c 1 "$work/$1.wav" synth "$3" sine "$2" tremolo 2 30 gain -n -22
  eog "$work/$1.wav" "$top/demo/voice/$1.eog"
}
espeak-ng -v ja -s 150 -p 60 -w "$work/va.raw.wav" "音声の大きさです。"
sox "$work/va.raw.wav" -r 22050 -c 1 "$work/w123456a.wav" gain -n -14 pad 0 0.4
eog "$work/w123456a.wav" "$top/demo/voice/w123456a.eog"
espeak-ng -v ja -s 140 -p 30 -w "$work/vb.raw.wav" "二人目の声です。"
sox "$work/vb.raw.wav" -r 22050 -c 1 "$work/w123456b.wav" gain -n -14 pad 0 0.4
eog "$work/w123456b.wav" "$top/demo/voice/w123456b.eog"
tone mx_se 1000 1
tone mx_bgv_k 300 2
tone mx_bgv_s 400 2
tone mx_wbgv 500 2
tone mx_lse 600 2
tone mx_lse_h 700 2
sox -n -r 44100 -c 2 "$work/99.wav" synth 4 sine 220 sine 330 remix 1,2 tremolo 1 40 gain -n -18
eog "$work/99.wav" "$top/demo/bgm/99.eog"
du -ch "$top"/demo/voice/w123456?.eog "$top"/demo/voice/mx_*.eog "$top/demo/bgm/99.eog" | tail -1

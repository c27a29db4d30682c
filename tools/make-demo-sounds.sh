#!/usr/bin/env bash
# Makes the demo game's sounds: the voiced lines (espeak-ng), a few effects and the ambient
# loops (sox), and six music tracks (sox synth) that loop without a seam; encodes them with
# oggenc and wraps them as packed sounds with velmo-tool. Voices, effects and ambient sounds go
# into the sound pack, the music into the bgm folder.
# Usage: tools/make-demo-sounds.sh PATH/TO/velmo-tool
#   (writes demo/voice/velmo_wave.pck and demo/bgm/NN.eog)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:?usage: make-demo-sounds.sh VELMO_TOOL}"
for program in espeak-ng sox oggenc; do
  command -v "$program" >/dev/null || { echo "$program is needed: apt-get install espeak-ng sox vorbis-tools" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$top/demo/voice" "$top/demo/bgm" "$work/pack"

eog() {  # IN.wav OUT.eog QUALITY
  sox "$1" -b 16 "$work/enc.wav"
  oggenc -Q -q "$3" -o "$work/enc.ogg" "$work/enc.wav"
  "$tool" wav2eog "$work/enc.ogg" "$2"
}

# Voices: the name is the line's voice name ("w", six digits, "a": the voice level applies).
voice() {  # NAME TEXT
  espeak-ng -v ja -s 150 -p 60 -w "$work/$1.raw.wav" "$2"
  sox "$work/$1.raw.wav" -r 22050 -c 1 "$work/$1.wav" gain -n -3 pad 0 0.1
  eog "$work/$1.wav" "$work/pack/$1.eog" 1
}
voice w001001a "ようこそ。ここがヴェルモリアよ。"
voice w001002a "あなたも、あの鐘の音を聞いてきたの？"
voice w001003a "風の音と、小川の音。声が聞こえている間は、少し静かになるの。"
voice w001004a "鐘とは違う音ね。"
voice w001005a "曲が変わった。前の曲は、三秒かけて消えていったでしょう？"
voice w001006a "見て、灯台の明かりが回っているでしょう？"
voice w001007a "わたしがまばたきするのも、話すと口が動くのも、見えるかしら。"

# Effects played once.
sox -n -r 22050 -c 2 "$work/bell.wav" synth 1.6 sine 880 sine 1320 remix 1,2 fade q 0.005 1.6 1.5 gain -n -3
eog "$work/bell.wav" "$work/pack/se_bell.eog" 1
# The same bell far away (the prologue's 「遠く鐘が鳴った」): lower, duller, with an echo.
sox -n -r 22050 -c 2 "$work/bell_far.wav" synth 2.6 sine 587.33 sine 880 remix 1,2 fade q 0.01 2.6 2.3 \
  lowpass 1800 echo 0.8 0.7 220 0.35 gain -n -6
eog "$work/bell_far.wav" "$work/pack/se_bell_far.eog" 1
sox -n -r 22050 -c 2 "$work/chime.wav" synth 0.9 pluck 1175 pluck 1568 remix 1,2 fade q 0.005 0.9 0.3 gain -n -3
eog "$work/chime.wav" "$work/pack/se_chime.eog" 1
sox -n -r 22050 -c 1 "$work/k1.wav" synth 0.06 brownnoise lowpass 900 fade q 0.002 0.06 0.05 pad 0 0.16
sox "$work/k1.wav" "$work/k1.wav" "$work/knock.wav" gain -n -2
eog "$work/knock.wav" "$work/pack/se_knock.eog" 1

# Loops of noise: the last half second is crossfaded into the first, so the end runs on into
# the start with no step.
noise_loop() {  # NAME SECONDS SYNTH-AND-EFFECTS...
  local name="$1" seconds="$2"
  shift 2
  local body
  body=$(echo "$seconds - 0.5" | bc -l)
  sox -n -r 22050 -c 1 "$work/$name.src.wav" synth "$(echo "$seconds + 1.5" | bc -l)" "$@"
  # Skip the first second (the filters settle there).
  sox "$work/$name.src.wav" "$work/$name.main.wav" trim 1.5 "$body"
  sox "$work/$name.src.wav" "$work/$name.out.wav" trim "$(echo "$seconds + 1.0" | bc -l)" 0.5 fade q 0 0.5 0.5
  sox "$work/$name.src.wav" "$work/$name.in.wav" trim 1.0 0.5 fade q 0.5
  sox -m -v 1 "$work/$name.out.wav" -v 1 "$work/$name.in.wav" "$work/$name.xf.wav"
  sox "$work/$name.main.wav" "$work/$name.xf.wav" "$work/$name.wav"
  eog "$work/$name.wav" "$work/pack/$name.eog" 0
}
noise_loop se_rain 3 whitenoise vol 0.3 highpass 1500 lowpass 7000 gain -n -14
noise_loop amb_wind 4 brownnoise lowpass 450 tremolo 0.5 40 gain -n -8
noise_loop amb_stream 3 pinknoise bandpass 2200 1200 tremolo 3 20 gain -n -16

"$tool" pack-build "$top/demo/voice/velmo_wave.pck" "$work"/pack/*.eog

# Music: a just-intonation chord whose every frequency fits a whole number of cycles into the
# track (so the loop seam is continuous), under plucked notes that die away within their beat.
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
  sox -m "${parts[@]}" -v 0.5 "$work/melody.wav" -c 2 "$work/track.wav" trim 0 "$seconds"
  eog "$work/track.wav" "$out" 1
}
# Title (5): A major, 8 s.
track "$top/demo/bgm/05.eog" 8 0.5 "110 220 275 330" \
  "880 0 660 0 733.33 660 550 0 660 0 550 0 440 0 495 0"
# Chapter one (1): D major, 8 s.
track "$top/demo/bgm/01.eog" 8 0.5 "147 183.75 220.5 294" \
  "587.33 0 659.25 739.99 880 0 739.99 0 659.25 0 587.33 0 493.88 0 587.33 0"
# The sounds' walk (2): G minor, 6 s.
track "$top/demo/bgm/02.eog" 6 0.375 "100 200 240 300" \
  "392 0 466.16 0 587.33 523.25 466.16 0 392 0 349.23 0 392 0 0 0"
# The evening roof (3): F major, 6 s.
track "$top/demo/bgm/03.eog" 6 0.375 "87.5 175 218.5 262.5" \
  "698.46 0 659.25 0 587.33 523.25 0 0 440 0 523.25 0 587.33 0 0 0"
# A snowy night (4): E minor, 6 s.
track "$top/demo/bgm/04.eog" 6 0.375 "82.5 165 198 247.5" \
  "659.25 0 493.88 0 587.33 0 493.88 0 392 0 440 0 493.88 0 0 0"
# The ending (6): C major, slow, 8 s, played once.
track "$top/demo/bgm/06.eog" 8 1 "65.5 131 163.75 196.5" \
  "523.25 659.25 783.99 659.25 698.46 587.33 523.25 0"

du -ch "$top/demo/voice/velmo_wave.pck" "$top"/demo/bgm/*.eog | tail -1

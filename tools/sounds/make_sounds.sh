#!/usr/bin/env bash
# Synthesises every sound of the game with sox and writes them where the game looks for them:
#   Assets/Project/Audio/Music/BGM.ogg            background music, a seamless 32 s loop
#   Assets/Project/Audio/Sound/<name>.wav         game sounds (22.05 kHz, mono, 16-bit)
#   Assets/Project/Audio/UISounds/<name>.wav      interface sounds (same format)
# Re-running it rewrites the same bytes: sox runs in repeatable mode (-R: fixed seeds for the
# noise generators) without dither (-D), and the Vorbis encoder is deterministic for fixed input.
#
# Usage: tools/sounds/make_sounds.sh [output folder]   (default: <repo>/Assets/Project/Audio)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
out="${1:-$repo/Assets/Project/Audio}"

if ! command -v sox >/dev/null 2>&1; then
  echo "make_sounds: sox is not installed (Debian: apt-get install sox libsox-fmt-all)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=22050
sox_() { sox -R -D -V1 "$@"; }
# Game and UI sounds: mono 16-bit PCM WAV.
wav_fmt=(-r "$rate" -c 1 -b 16 -e signed-integer)

mkdir -p "$out/Music" "$out/Sound" "$out/UISounds"

# --- Game sounds -----------------------------------------------------------------------------

# Knife launch: a whoosh of band-passed pink noise, swelling and dying away, with a flanger for
# the swish of air along the blade.
sox_ -n "${wav_fmt[@]}" "$out/Sound/Dagger Swing 3.wav" \
  synth 0.42 pinknoise \
  sinc 500-3200 flanger 0 3 0 80 0.6 sine 25 lin \
  fade h 0.16 0.42 0.24 gain -n -3

# Knife bouncing back off a handle contact: a short, punchy thump (150 -> 40 Hz sweep plus a
# puff of low noise for the hit).
sox_ -n "${wav_fmt[@]}" "$out/Sound/Earth Punch 3.wav" \
  synth 0.28 sine 150-40 synth 0.28 brownnoise mix \
  lowpass 900 fade q 0.004 0.28 0.2 gain -n -2

# Fallback slice sound: a deeper, longer thud than the bounce (120 -> 30 Hz, darker noise).
sox_ -n "${wav_fmt[@]}" "$out/Sound/Earth Punch 1.wav" \
  synth 0.4 sine 120-30 synth 0.4 brownnoise mix \
  lowpass 500 fade q 0.008 0.4 0.32 gain -n -2

# Slicing soft fruit: a wet squish (filtered noise) over a quick falling chirp.
sox_ -n "${wav_fmt[@]}" "$out/Sound/Slice Fruit.wav" \
  synth 0.2 pinknoise synth 0.2 sine mix 1400-350 \
  lowpass 3000 tremolo 45 60 fade q 0.003 0.2 0.15 gain -n -3

# Slicing wood: a dry chop, a short knock at about 420 Hz with a band of noise for the grain.
sox_ -n "${wav_fmt[@]}" "$out/Sound/Slice Wood.wav" \
  synth 0.16 sine 420-260 synth 0.16 whitenoise mix \
  bandpass 900 1.2q fade p 0.002 0.16 0.13 gain -n -3

# Slicing glass: a bright tinkle of three high inharmonic partials ringing out over a crack.
sox_ -n "$work/glass_ring.wav" synth 0.55 sine 2637 sine 3951 sine 5274 \
  remix 1-3 rate "$rate" channels 1 fade p 0 0.55 0.5
sox_ -n "$work/glass_crack.wav" synth 0.05 whitenoise highpass 3500 rate "$rate" channels 1 \
  fade q 0 0.05 0.045 pad 0 0.5
sox_ -m "$work/glass_ring.wav" "$work/glass_crack.wav" "${wav_fmt[@]}" \
  "$out/Sound/Slice Glass.wav" gain -n -3

# Slicing metal: a clang of inharmonic square and sine partials with a slow beat.
sox_ -n "$work/metal.wav" synth 0.7 square 612 sine 957 sine 1583 \
  remix 1v0.4,2,3v0.8 rate "$rate" channels 1 lowpass 4000 tremolo 7 35 fade p 0.001 0.7 0.66
sox_ "$work/metal.wav" "${wav_fmt[@]}" "$out/Sound/Slice Metal.wav" gain -n -4

# Slicing cardboard: a dull tearing rasp, band-limited brown noise chopped at 32 Hz.
sox_ -n "${wav_fmt[@]}" "$out/Sound/Slice Cardboard.wav" \
  synth 0.26 brownnoise bandpass 650 0.9q tremolo 32 85 \
  fade h 0.02 0.26 0.1 gain -n -3

# --- Interface sounds ------------------------------------------------------------------------

# Button click: a tiny 1.8 kHz tick with a pinch of noise.
sox_ -n "${wav_fmt[@]}" "$out/UISounds/Click.wav" \
  synth 0.045 sine 1800 synth 0.045 whitenoise mix highpass 600 fade q 0.001 0.045 0.04 gain -n -6

# --- Background music ------------------------------------------------------------------------
# 120 bpm in C major, 16 bars of C G Am F: a pluck melody in eighth notes over a bouncing
# triangle bass in quarter notes. Tokens: a note name (E5), "-" for a rest, ":2" for two slots.

eighth=0.25
declare -A made=()

# note <voice> <token> -> prints the path of a rendered note file (rendered once per token).
note() {
  local voice=$1 tok=$2 pitch slots len f
  pitch=${tok%%:*}
  slots=1
  [[ $tok == *:* ]] && slots=${tok##*:}
  [[ $voice == bass ]] && slots=$((slots * 2))
  len=$(awk -v s="$slots" -v e="$eighth" 'BEGIN { printf "%.3f", s * e }')
  f="$work/${voice}_${pitch//#/s}_${slots}.wav"
  if [[ -z ${made[$f]:-} ]]; then
    if [[ $pitch == - ]]; then
      sox_ -n -r "$rate" -c 1 "$f" trim 0 "$len"
    elif [[ $voice == lead ]]; then
      sox_ -n -r "$rate" -c 1 "$f" synth "$len" pluck "$pitch" fade q 0.002 "$len" 0.04 gain -8
    else
      sox_ -n -r "$rate" -c 1 "$f" synth "$len" triangle "$pitch" \
        fade h 0.01 "$len" 0.12 lowpass 1200 gain -13
    fi
    made[$f]=1
  fi
  echo "$f"
}

# render <voice> <output> <tokens...>
render() {
  local voice=$1 dest=$2 files=()
  shift 2
  for tok in "$@"; do files+=("$(note "$voice" "$tok")"); done
  sox_ "${files[@]}" "$dest"
}

lead=(
  # bars 1-4
  E5 G5 C6 G5 E5 G5 C6:2    D5 G5 B5 G5 D5 B4 D5:2
  C5 E5 A5 E5 C5 E5 A5 B5   C6 A5 F5 A5 C6:2 D6 C6
  # bars 5-8
  G5 E5 G5 C6 E6:2 D6 C6    B5 G5 D5 G5 B5:2 A5 G5
  A5 C6 E6 C6 A5 E5 C5 E5   F5 A5 C6 F6 E6 D6 C6 B5
  # bars 9-12
  E6 - E6 D6 C6 - G5 -      D6 - D6 C6 B5 - G5 -
  C6 - C6 B5 A5 - E5 -      F5 A5 C6 A5 G5:2 - -
  # bars 13-16, the last bar turning back to the first
  E5 G5 C6 G5 E5 G5 C6:2    D5 G5 B5 G5 D5 B4 D5:2
  C5 E5 A5 E5 C5 E5 A5 B5   A5 C6 A5 F5 G5 B5 D6 B5
)
bar_c=(C3 G3 C3 G3) bar_g=(G2 D3 G2 D3) bar_am=(A2 E3 A2 E3) bar_f=(F2 C3 F2 C3)
bass=()
for _ in 1 2 3 4; do bass+=("${bar_c[@]}" "${bar_g[@]}" "${bar_am[@]}" "${bar_f[@]}"); done

render lead "$work/lead.wav" "${lead[@]}"
render bass "$work/bass.wav" "${bass[@]}"
sox_ -m "$work/lead.wav" "$work/bass.wav" "$work/mix.wav"

# Seamless loop: play the piece twice through the echo and keep the second pass, which starts
# with the echo tail of the last bar exactly as the loop will.
sox_ "$work/mix.wav" "$work/mix.wav" "$work/twice.wav"
sox_ "$work/twice.wav" "$work/looped.wav" echo 0.8 0.8 250 0.22 375 0.12 trim 32 32
sox_ "$work/looped.wav" -C 2 "$out/Music/BGM.ogg" gain -n -1.5

echo "make_sounds: wrote $(find "$out" -name '*.wav' -o -name '*.ogg' | wc -l) files to $out"

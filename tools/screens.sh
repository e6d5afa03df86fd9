#!/usr/bin/env bash
# Takes a picture of every screen at 540 x 960 in one language, for the README and for looking
# at a translation the way a player sees it (SDL's offscreen driver: no display needed).
#
#   tools/screens.sh LANG [OUT_DIR] [NAME...]
#
# LANG is a string table's code (en, zh). OUT_DIR defaults to docs/images/<LANG>; NAMEs pick
# screens (default: all of them): loading_page hud_prejump hud_playing hud_finish settings_form
# win_form lose_form skin_shop skin_shop_video coin_get_form skin_get_form grade_form
# evaluate_praise start_failure update_popup rewarded_video.
#
# Environment: CARVEX (the executable; default build/release/src/main/carvex, built when
# missing), JOBS (pictures taken at once, default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
lang=${1:?usage: tools/screens.sh LANG [OUT_DIR] [NAME...]}
out=${2:-docs/images/$lang}
shift $(( $# >= 2 ? 2 : 1 ))
carvex=${CARVEX:-build/release/src/main/carvex}
jobs=${JOBS:-4}

if [ ! -x "$carvex" ]; then
  echo "screens: building $carvex"
  cmake --preset release > /dev/null
  cmake --build --preset release --target carvex -j 8
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Taps for the scripted screens, at fractions of the window from the bottom-left.
echo "1.5 tap 0.5 0.38" > "$work/coin_video.txt"     # the coin form's video button
echo "1.5 tap 0.194 0.167" > "$work/shop_video.txt"  # the shop's seventh knife (a video skin)

# name: frames and options
declare -A screens=(
  [loading_page]="40 --preview-level 1 --preview-form Main/LoadingPage"
  [hud_prejump]="120 --preview-level 1"
  [hud_playing]="180 --preview-level 1 --autoplay --seed 1"
  [hud_finish]="780 --preview-level 1 --autoplay --seed 1"
  [settings_form]="90 --preview-level 1 --preview-form Game/SettingForm"
  [win_form]="180 --preview-level 1 --preview-form Game/WinForm"
  [lose_form]="120 --preview-level 1 --preview-form Game/LoseForm"
  [skin_shop]="120 --preview-level 1 --preview-form Game/SkinForm"
  [skin_shop_video]="120 --preview-level 1 --preview-form Game/SkinForm --script $work/shop_video.txt"
  [coin_get_form]="120 --preview-level 1 --preview-form Game/CoinGetForm"
  [skin_get_form]="150 --preview-level 1 --preview-form Game/SkinGetForm"
  [grade_form]="120 --preview-level 1 --preview-form Game/GradeForm"
  [evaluate_praise]="70 --preview-level 1 --preview-form Game/EvaluateForm"
  [start_failure]="200 --update-url http://127.0.0.1:9/{0}"
  [update_popup]="120 --preview-level 1 --preview-form Popup/ForceUpdatePopup"
  [rewarded_video]="150 --ads manual --preview-level 1 --preview-form Game/CoinGetForm --script $work/coin_video.txt"
)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(loading_page hud_prejump hud_playing hud_finish settings_form win_form lose_form
  skin_shop skin_shop_video coin_get_form skin_get_form grade_form evaluate_praise start_failure update_popup
  rewarded_video)

shoot() {
  local name=$1 frames=$2
  shift 2
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$carvex" --assets "$root" --data-dir "$work/data-$name" \
    --lang "$lang" --window 540x960 --frames "$frames" --screenshot "$out/$name.png" "$@" \
    > "$work/$name.log" 2>&1 || { echo "screens: $name failed:"; cat "$work/$name.log"; return 1; }
  echo "screens: $out/$name.png"
}

running=0
for name in "${names[@]}"; do
  [ -n "${screens[$name]:-}" ] || { echo "screens: no screen named $name" >&2; exit 2; }
  # shellcheck disable=SC2086
  shoot "$name" ${screens[$name]} &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

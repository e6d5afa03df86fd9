#!/usr/bin/env bash
# A player starts the game where no display is (none named, or one that does not answer): one
# line says so and names the saved level, no video driver complains, and the bot plays that level with its one-line summary. The run's
# statistics stay in carvex.log (--verbose shows them).
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# Two levels played headless first: the run ends on the second's result form, so the saved
# level is 2.
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --autoplay --levels 2 > "$work/first.txt" 2>&1
# XDG_RUNTIME_DIR unset as well: that is what SDL's drivers complain about.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
  "$carvex" --assets "$assets" --data-dir "$work/data" > "$work/out.txt" 2> "$work/err.txt"
rc=$?
expected="carvex: no display: set DISPLAY, or run under xvfb-run; playing level 2 headless with the bot"
if [ $rc -ne 0 ]; then echo "no display: exit status $rc"; status=1; fi
if [ "$(cat "$work/err.txt")" != "$expected" ]; then
  echo "no display: the terminal's error stream is not the one line"
  echo "  expected: $expected"
  sed 's/^/  got:      /' "$work/err.txt"
  status=1
fi
if ! grep -qE '^carvex: level 2 (won|lost) in ' "$work/out.txt" || [ "$(wc -l < "$work/out.txt")" -ne 1 ]; then
  echo "no display: the output is not the level's one summary line:"
  cat "$work/out.txt"
  status=1
fi
grep -q "headless run of .* frames" "$work/data/carvex.log" || { echo "no display: no statistics line in carvex.log"; status=1; }
# A DISPLAY that does not answer: the same, naming it, and still no driver's complaint.
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:987 \
  "$carvex" --assets "$assets" --data-dir "$work/data" > "$work/out.txt" 2> "$work/err.txt"
expected="carvex: no display: DISPLAY=:987 does not answer; set DISPLAY, or run under xvfb-run; playing level 2 headless with the bot"
if [ "$(cat "$work/err.txt")" != "$expected" ]; then
  echo "no display (DISPLAY=:987): the terminal's error stream is not the one line:"
  cat "$work/err.txt"
  status=1
fi
exit $status

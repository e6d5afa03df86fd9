#!/usr/bin/env bash
# The bot plays two levels headless with timing noise while its input is recorded; the same run
# again gives the same trace byte for byte, and so does replaying the record with the same seed.
set -eu
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # <name> <args...>
  local name=$1
  shift
  "$carvex" --headless --assets "$assets" --data-dir "$work/data-$name" --seed 11 --levels 2 \
    --trace "$work/$name.jsonl" "$@" > "$work/$name.out" 2>&1
}
run bot --autoplay --autoplay-skill 0.8 --record "$work/record.txt"
run again --autoplay --autoplay-skill 0.8
run replay --script "$work/record.txt"
status=0
grep -q '"kind":"level_result"' "$work/bot.jsonl" || { echo "no level_result line in the bot's trace"; status=1; }
grep -q ' down 0 0.5 0.35 ' "$work/record.txt" || { echo "no jump tap in the record"; status=1; }
bot=$(sha256sum < "$work/bot.jsonl")
for other in again replay; do
  if [ "$(sha256sum < "$work/$other.jsonl")" != "$bot" ]; then
    echo "the $other run's trace differs from the bot run's:"
    diff "$work/bot.jsonl" "$work/$other.jsonl" | head -20
    status=1
  fi
done
exit $status

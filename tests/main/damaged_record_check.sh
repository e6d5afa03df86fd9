#!/usr/bin/env bash
# A saved user record that does not read: the game starts afresh, the log names the key the old
# text is kept under, and the player reads a tip about it once, on that start only.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # <name>
  "$carvex" --headless --assets "$assets" --data-dir "$work/data" --lang zh --frames 120 --trace "$work/$1.jsonl" \
    > "$work/$1.txt" 2>&1
}
run first
python3 - "$work/data/settings.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE settings SET value = ? WHERE key = 'UserData'", ('{"CurrentLevel":',))
db.commit()
PY
run damaged
run after
status=0
tip='"kind":"tip","key":"tip.progress_reset","text":"进度读取失败，重新开始"'
[ "$(grep -c "$tip" "$work/damaged.jsonl")" -eq 1 ] || { echo "the damaged start did not show the tip once"; status=1; }
grep -q 'saved record "UserData" cannot be read .*kept under "UserData.damaged"' "$work/data/carvex.log" ||
  { echo "carvex.log does not name UserData.damaged"; status=1; }
for clean in first after; do
  if grep -q '"kind":"tip"' "$work/$clean.jsonl"; then echo "the $clean start showed a tip"; status=1; fi
done
exit $status

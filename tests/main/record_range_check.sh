#!/usr/bin/env bash
# Saved records out of range: level 2147483647 with 2147483640 coins once overflowed in the level
# and coin additions (UBSan stops the run at that), and a stored level -5 played as "level -5".
# Now each is clamped on read with a line in carvex.log, stored so, and a won level saturates.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
store() {  # <record>
  python3 - "$work/data/settings.db" "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE settings SET value = ? WHERE key = 'UserData'", (sys.argv[2],))
db.commit()
PY
}
stored() {
  python3 - "$work/data/settings.db" <<'PY'
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT value FROM settings WHERE key = 'UserData'").fetchone()[0])
PY
}
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --frames 30 > "$work/first.txt" 2>&1

store '{"CurrentLevel":-5,"CoinNum":10}'
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --frames 120 > "$work/negative.txt" 2>&1 ||
  { echo "the run with level -5 failed"; status=1; }
[ "$(stored)" = '{"CurrentLevel":1,"CoinNum":10}' ] || { echo "level -5 stored as $(stored)"; status=1; }

store '{"CurrentLevel":2147483647,"CoinNum":2147483640}'
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --autoplay --levels 1 > "$work/huge.txt" 2>&1 ||
  { echo "the run with level 2147483647 failed"; cat "$work/huge.txt"; status=1; }
grep -q "level 1000000 won" "$work/huge.txt" || { echo "level 1000000 was not played and won"; status=1; }
[ "$(stored)" = '{"CurrentLevel":1000000,"CoinNum":999999999}' ] || { echo "stored $(stored)"; status=1; }
grep -q "out of range; corrected to level 1000000, 999999999 coins" "$work/data/carvex.log" ||
  { echo "carvex.log does not say what was corrected"; status=1; }
exit $status

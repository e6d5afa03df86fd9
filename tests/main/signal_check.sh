#!/usr/bin/env bash
# SIGINT and SIGTERM end a bot run as quitting does: the exit status is 128 + the signal, the
# log says so, and the progress is kept (the next start plays on from a later level).
set -u
set -m  # background runs keep SIGINT (without job control a shell ignores it for them)
carvex=$1
assets=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0
for case in INT:130 TERM:143; do
  sig=${case%%:*}
  want=${case##*:}
  data="$work/data-$sig"
  "$carvex" --headless --assets "$assets" --data-dir "$data" --autoplay --levels 1000 > "$work/$sig.txt" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q "level 2 " "$work/$sig.txt" && break
    sleep 0.1
  done
  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  pid=""
  if [ $rc -ne "$want" ]; then echo "SIG$sig: exit status $rc, not $want"; cat "$work/$sig.txt"; status=1; fi
  grep -q "ended by signal" "$data/carvex.log" || { echo "SIG$sig: carvex.log does not say the signal ended the run"; status=1; }
  played=$(grep -cE "^carvex: level [0-9]+ (won|lost)" "$work/$sig.txt")
  "$carvex" --headless --assets "$assets" --data-dir "$data" --autoplay --levels 1 > "$work/$sig-next.txt" 2>&1
  level=$(sed -nE 's/^carvex: level ([0-9]+) .*/\1/p' "$work/$sig-next.txt")
  if [ -z "$level" ] || [ "$level" -lt 2 ]; then
    echo "SIG$sig: after $played levels the next start plays level '${level}', the progress was not kept"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# One game per data folder. A second game on a folder in use says who has it and exits with
# status 1 before it writes anything; another folder still works; once the first game is killed
# with SIGKILL (the kernel drops its lock) the second starts. A folder that cannot be created
# is said once, and the run goes on.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
first=""
trap '[ -n "$first" ] && kill -9 "$first" 2>/dev/null; rm -rf "$work"' EXIT
status=0
fail() { echo "data folder: $*"; status=1; }
run() {  # <data dir> <args...>
  local dir=$1
  shift
  "$carvex" --headless --assets "$assets" --data-dir "$dir" "$@"
}

# The first game: a long bot run.
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --autoplay --levels 1000 > "$work/first.txt" 2>&1 &
first=$!
for _ in $(seq 1 300); do
  [ "$(cat "$work/data/carvex.lock" 2>/dev/null)" = "$first" ] && break
  sleep 0.1
done
[ "$(cat "$work/data/carvex.lock" 2>/dev/null)" = "$first" ] || fail "the first game never wrote its pid into carvex.lock"
log_before=$(wc -l < "$work/data/carvex.log")

run "$work/data" --frames 30 --verbose > "$work/second.txt" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "the second game exited with $rc, not 1"
[ "$(cat "$work/second.txt")" = "carvex: Carvex is already running with this data folder (pid $first)" ] ||
  { fail "the second game did not say only who holds the folder:"; cat "$work/second.txt"; }
# Nothing of the second game in the first's log (it stopped before its log was opened).
if sed -n "$((log_before + 1)),\$p" "$work/data/carvex.log" | grep -q "headless run of 30 frames"; then
  fail "the second game wrote into the data folder"
fi

run "$work/other" --frames 30 --verbose > "$work/other.txt" 2>&1 || fail "a game on another folder did not run"
grep -q "headless run of 30 frames" "$work/other.txt" || fail "the game on another folder did not finish"

kill -9 "$first"
wait "$first" 2>/dev/null
first=""
run "$work/data" --frames 30 --verbose > "$work/after.txt" 2>&1 || fail "after kill -9 of the first game the second did not start"
grep -q "headless run of 30 frames" "$work/after.txt" || { fail "the second game did not run after the kill"; cat "$work/after.txt"; }

# A data folder that cannot be created: one line, then the run.
touch "$work/file"
run "$work/file/sub" --frames 30 > "$work/unwritable.txt" 2>&1 || fail "a run with an unwritable data folder failed"
if [ "$(grep -c . "$work/unwritable.txt")" -ne 1 ] || ! grep -q "data folder $work/file/sub cannot be created" "$work/unwritable.txt"; then
  fail "an unwritable data folder was not said in exactly one line:"
  cat "$work/unwritable.txt"
fi
# A folder that exists but cannot be written (as root: played as nobody): one line, and the
# saved progress still counts.
mkdir -p "$work/ro"
run "$work/ro/data" --frames 30 > /dev/null 2>&1
chmod a+x "$work" && chmod -R a+rX "$work/ro" && chmod 555 "$work/ro/data" && chmod 444 "$work/ro/data"/*
as=()
if [ "$(id -u)" -eq 0 ]; then as=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
if [ ${#as[@]} -gt 0 ] && ! "${as[@]}" test -x "$carvex" 2>/dev/null; then
  echo "data folder: the read-only case is skipped (the build cannot be run as nobody here)"
else
  "${as[@]}" env HOME="$work/ro" "$carvex" --headless --assets "$assets" --data-dir "$work/ro/data" --frames 30 \
    > "$work/readonly.txt" 2>&1 || fail "a run with a read-only data folder failed"
  if [ "$(grep -c . "$work/readonly.txt")" -ne 1 ] || ! grep -q "data folder $work/ro/data cannot be written" "$work/readonly.txt"; then
    fail "a read-only data folder was not said in exactly one line:"
    cat "$work/readonly.txt"
  fi
fi
chmod -R u+w "$work/ro"
exit $status

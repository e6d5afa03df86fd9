#!/usr/bin/env bash
# Input from outside that the executable must refuse or report, case by case: the exit status and
# the one line that says why (given once). Scripts: an unknown key with its file and line, a FIFO
# that streams, one over the size limit; write errors of --trace and --record; bad window values
# with --headless; a preview that cannot be laid out; any 64-bit seed.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
printf '0.5 key Enter\n0.6 key NoSuchKey\n' > "$work/bad_key.txt"
printf '# every key name the help gives\n0.5 key Space\n0.5 key Enter\n0.5 key Return\n0.5 key C\n0.5 key F11\n0.5 key Keypad Enter\n' > "$work/keys.txt"
# 9 MB of taps, over the limit of 8 MB: as a file (refused by its size) and streamed.
yes '0.5 tap' | head -c 9000000 > "$work/huge.txt"

# <expected status> <text the output must hold once> <arguments...>
check() {
  local want=$1 text=$2
  shift 2
  local out rc
  out=$("$carvex" --assets "$assets" --data-dir "$work/data" "$@" 2>&1)
  rc=$?
  local seen
  seen=$(grep -cF -- "$text" <<< "$out")
  if [ $rc -ne "$want" ] || [ "$seen" -ne 1 ]; then
    echo "carvex $*: exit status $rc (want $want), '$text' seen $seen times (want 1):"
    echo "$out" | head -20
    status=1
  fi
}
check 2 "bad_key.txt:2: unknown key 'NoSuchKey'" --headless --frames 1 --script "$work/bad_key.txt"
check 0 "headless run of 60 frames" --headless --frames 60 --verbose --script "$work/keys.txt"
check 0 "headless run of 60 frames" --headless --frames 60 --verbose --script <(printf '0.5 tap\n0.7 key Space\n')
check 2 "huge.txt: the script is larger than 8 MB" --headless --frames 1 --script "$work/huge.txt"
check 2 "the script is larger than 8 MB" --headless --frames 1 --script <(cat "$work/huge.txt")
check 1 "cannot write the trace file /dev/full" --headless --frames 30 --trace /dev/full
check 1 "cannot write the input record /dev/full" --headless --autoplay --levels 1 --record /dev/full
check 2 "--window takes WIDTHxHEIGHT" --headless --frames 1 --window 10x
check 2 "--gl takes gl33 or gles30, not 'vulkan'" --headless --frames 1 --gl vulkan
check 1 "did not load; nothing to show" --headless --preview NoSuchTemplate
check 0 "headless run of 5 frames" --headless --frames 5 --verbose --seed -1
check 0 "headless run of 5 frames" --headless --frames 5 --verbose --seed 18446744073709551615
exit $status

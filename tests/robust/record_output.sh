#!/usr/bin/env bash
# morvane-record when its output fails or is not a plain file: standard output a closed pipe, a
# pipe or a device where a file should go, a symbolic link. It never reports success for a file it
# did not write, and never replaces what is not a regular file.
#   record_output.sh MORVANE_RECORD
source "$(dirname "$0")/lib.sh"
RECORD=$(realpath "${1:?the morvane-record binary}")
cd "$WORK"

{
  sleep 0.3
  RC=0
  "$RECORD" --steps 3 2>"$WORK/err" || RC=$?
  echo "$RC" >"$WORK/rc"
} | true
RC=$(cat "$WORK/rc")
[ "$RC" = 1 ] || fail "exit code $RC with standard output a closed pipe, not 1"
grep -qF "cannot write standard output" "$WORK/err" || fail "no message: $(cat "$WORK/err")"
echo "standard output a closed pipe: exit code 1, a message"

mkfifo fifo
RC=0
"$RECORD" --steps 3 --trace fifo >/dev/null 2>"$WORK/err" || RC=$?
[ "$RC" = 1 ] || fail "exit code $RC for a trace into a pipe, not 1"
[ -p fifo ] || fail "the pipe was replaced"
ln -s /dev/null null-link
RC=0
"$RECORD" --steps 3 --png null-link >/dev/null 2>"$WORK/err" || RC=$?
[ "$RC" = 1 ] || fail "exit code $RC for a picture into a device, not 1"
[ -L null-link ] && [ -c /dev/null ] || fail "the link or the device was replaced"
grep -qF "not a regular file" "$WORK/err" || fail "no reason given: $(cat "$WORK/err")"
echo "a pipe or a device where a file should go: refused, exit code 1, left as it was"

echo old >real.txt
ln -s real.txt link.txt
"$RECORD" --steps 3 --trace link.txt >/dev/null 2>"$WORK/err" || fail "a trace through a link failed"
[ -L link.txt ] || fail "the link was replaced"
[ "$(wc -l <real.txt)" -gt 3 ] || fail "the file the link names was not written"
echo "a symbolic link: the file it names is written, the link stays"

# A link whose file does not exist yet, directly and through a relative chain into another
# directory: the file is created where the chain ends; the links stay. A loop is refused.
mkdir sub
ln -s missing.txt dangling.txt
ln -s ../chain2.txt sub/chain1.txt
ln -s sub/missing2.txt chain2.txt
for link in dangling.txt sub/chain1.txt; do
  "$RECORD" --steps 3 --trace "$link" >/dev/null 2>"$WORK/err" || fail "a trace into $link failed"
  [ -L "$link" ] || fail "the link $link was replaced by a file"
done
[ -f missing.txt ] && [ "$(wc -l <missing.txt)" -gt 3 ] || fail "the dangling link's file was not written"
[ -f sub/missing2.txt ] && [ "$(wc -l <sub/missing2.txt)" -gt 3 ] || fail "the chain's file was not written"
ln -s loop-b loop-a
ln -s loop-a loop-b
RC=0
"$RECORD" --steps 3 --trace loop-a >/dev/null 2>"$WORK/err" || RC=$?
[ "$RC" = 1 ] || fail "exit code $RC for a link loop, not 1"
[ -L loop-a ] && [ -L loop-b ] || fail "a link of the loop was replaced"
grep -qF "cannot write loop-a" "$WORK/err" || fail "no message for the loop: $(cat "$WORK/err")"
echo "a link to a file not yet there: created at the end of the chain, the links stay; a loop: refused"

# SIGTERM and SIGHUP mid-run: 128 + n, and nothing half-written (no temporary file left behind).
for signal in TERM HUP; do
  mkdir "$WORK/$signal"
  cd "$WORK/$signal"
  setsid "$RECORD" --steps 1000000000000 --png out.png --trace trace.txt >out 2>err &
  pid=$!
  sleep 1
  kill -"$signal" "$pid"
  RC=0
  wait "$pid" || RC=$?
  [ "$RC" = $((128 + $(kill -l "$signal"))) ] || fail "exit code $RC after SIG$signal"
  leftovers=$(find . -name '.*.??????' | head -3)
  [ -z "$leftovers" ] || fail "temporary files left after SIG$signal: $leftovers"
done
echo "SIGTERM, SIGHUP mid-run: 143, 129; no temporary file left"

#!/usr/bin/env bash
# The environment and standard output of a real run, with line 10's report (no display):
# "NO87=" with a 100 KB value written whole and first; strings without "=", not UTF-8, or only like
# the entry skipped; an empty environment; standard output closed, a closed pipe, a full device, a
# full pipe that nobody reads.
#   environment.sh PROGRAM EXEC_WITH_ENV [ARGUMENT...]
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
PROGRAM=${1:?the program}
EXEC_WITH_ENV=${2:?the exec_with_env binary}
shift 2
REPORT_START=$'\r\nIllegal function call in line 10 of module MORVANE  at address 1000:'

# Runs the program with standard input and output redirected (no key prompt); sets RC.
run() {
  RC=0
  "$EXEC_WITH_ENV" "$@" -- "$PROGRAM" "${ARGS[@]}" </dev/null >"$WORK/out" 2>"$WORK/err" || RC=$?
}
ARGS=("$@")

value=$(head -c 102400 /dev/zero | tr '\0' 'n')
run "NO87=   $value" "PATH=/usr/bin:/bin"
[ "$RC" = 0 ] || fail "exit code $RC with a 100 KB NO87 value"
expected="$value"$'\r\n'"$REPORT_START"
head -c ${#expected} "$WORK/out" | cmp -s - <(printf '%s' "$expected") ||
  fail "the 100 KB NO87 value is not written whole ($(wc -c <"$WORK/out") bytes out)"
echo "NO87= with a 100 KB value: written whole, then the report"

run "NOEQUALS" $'\xff\xfe\x80=\xc3' "NO87" "no87=lower" "XNO87=suffix" $'NO87\xff=bad' \
  "NO87=  first" "NO87=second"
[ "$RC" = 0 ] || fail "exit code $RC with odd environment strings"
expected=$'first\r\n'"$REPORT_START"
head -c ${#expected} "$WORK/out" | cmp -s - <(printf '%s' "$expected") ||
  fail "odd environment strings: $(head -c 200 "$WORK/out" | od -c | head -5)"
echo "strings without '=', not UTF-8, or only like NO87=: skipped; the first NO87= counts"

run
[ "$RC" = 0 ] || fail "exit code $RC with an empty environment"
head -c ${#REPORT_START} "$WORK/out" | cmp -s - <(printf '%s' "$REPORT_START") ||
  fail "empty environment: $(head -c 200 "$WORK/out")"
echo "empty environment: the report alone"

RC=0
"$PROGRAM" "${ARGS[@]}" </dev/null >&- 2>"$WORK/err" || RC=$?
[ "$RC" = 0 ] || fail "exit code $RC with standard output closed"
RC=0
"$PROGRAM" "${ARGS[@]}" </dev/null >/dev/full 2>"$WORK/err" || RC=$?
[ "$RC" = 0 ] || fail "exit code $RC with standard output on /dev/full"
{
  sleep 0.3
  RC=0
  NO87="$value" "$PROGRAM" "${ARGS[@]}" </dev/null 2>"$WORK/err" || RC=$?
  echo "$RC" >"$WORK/rc"
} | head -c 1 >/dev/null
RC=$(cat "$WORK/rc")
[ "$RC" = 0 ] || fail "exit code $RC with standard output a pipe closed early"
echo "standard output closed, full, or a pipe closed early: exit code 0, no crash"

# A full pipe that nobody reads: the report cannot go out, and SIGTERM still ends the run.
mkfifo "$WORK/stuck"
exec 4<>"$WORK/stuck"
head -c 1048576 /dev/zero >"$WORK/stuck" &
FILLER=$!
sleep 0.2
"$PROGRAM" "${ARGS[@]}" </dev/null >"$WORK/stuck" 2>"$WORK/err" &
STUCK=$!
sleep 1
kill -0 "$STUCK" 2>/dev/null || fail "the program did not wait on the full pipe"
kill -TERM "$STUCK"
for _ in $(seq 100); do
  if ! kill -0 "$STUCK" 2>/dev/null; then break; fi
  sleep 0.1
done
kill -0 "$STUCK" 2>/dev/null && fail "SIGTERM did not end a run stuck on its output"
RC=0
wait "$STUCK" || RC=$?
kill "$FILLER" 2>/dev/null || true
exec 4>&-
[ "$RC" = 143 ] || fail "exit code $RC after SIGTERM on a stuck output, not 143"
echo "standard output a full pipe nobody reads: SIGTERM ends the run, 143"

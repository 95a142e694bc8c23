#!/usr/bin/env bash
# The environment and standard output of a real run, with line 10's report (no screen):
# "NO87=" with a 100 KB value written whole; strings without "=", not UTF-8, or only like the
# entry skipped; an empty environment; standard output closed, a closed pipe, a full device.
#   environment.sh PROGRAM EXEC_WITH_ENV [ARGUMENT...]
source "$(dirname "$0")/lib.sh"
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

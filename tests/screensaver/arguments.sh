#!/usr/bin/env bash
# What the screensaver refuses, and how: each case's exit status, and one line on standard error
# saying why (none on standard output).
#   arguments.sh SCREENSAVER
source "$(dirname "$0")/lib.sh"
XVFB_SCREEN=640x480x24 start_xvfb

# expect STATUS MESSAGE-PART [ENVIRONMENT...] -- ARGUMENTS...
expect() {
  local status=$1 message=$2
  shift 2
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  local code=0
  env "${environment[@]}" timeout 10 "$MORVANE" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
  [ "$code" = "$status" ] || fail "$* ${environment[*]}: exit $code, not $status: $(cat "$WORK/err")"
  [ -z "$message" ] || grep -q -- "$message" "$WORK/err" || fail "$*: '$(cat "$WORK/err")' does not say '$message'"
  [ "$(wc -l <"$WORK/err")" -le 1 ] || fail "$*: more than one line on standard error: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || [ "$status" = 0 ] || fail "$*: standard output: $(cat "$WORK/out")"
}

expect 2 "unknown argument '--frobnicate'" -- --frobnicate
expect 2 "--window-id: needs a window id" -- --window-id
expect 2 "'0' is no window id" -- --window-id 0
expect 2 "'0x' is no window id" -- --window-id 0x
expect 2 "'12a' is no window id" -- --window-id 12a
expect 2 "--pace: needs a pace" -- --root --pace
expect 2 "--pace: '0' is not a pace" -- --root --pace 0
expect 2 "--pace: 'fast' is not a pace" -- --root --pace fast
expect 2 "XSCREENSAVER_WINDOW" XSCREENSAVER_WINDOW=root -- --root
expect 2 "MORVANE_CLOCK_START" MORVANE_CLOCK_START=25:00:00.00 -- --root
expect 2 "MORVANE_CLOCK_START" MORVANE_CLOCK_START=12:00 DISPLAY=:9999 -- --root
expect 2 "x1B\[2J' is no window id" -- --window-id $'\e[2J'
expect 1 "no window 0x1fffffff" -- --window-id 0x1fffffff
expect 1 "cannot open the X display ':9999'" DISPLAY=:9999 -- --root
expect 1 "DISPLAY is not set" -u DISPLAY -- --window
expect 0 "" -- --help
grep -q -- '--window-id' "$WORK/out" || fail "--help does not name --window-id"
expect 0 "" -- --version
grep -qx 'morvane [0-9.]* (screensaver)' "$WORK/out" || fail "--version: $(cat "$WORK/out")"
echo "refused: unknown flags, bad window ids, a bad XSCREENSAVER_WINDOW or clock; no such window, no display"

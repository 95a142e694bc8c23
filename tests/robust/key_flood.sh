#!/usr/bin/env bash
# Thousands of random key events into the window under Xvfb: presses and releases of many keys,
# with and without Ctrl and Alt, but no break key. The program survives it, then one break key ends
# the run with exactly one "*Break*".
#   key_flood.sh MORVANE [EVENTS]      (default 3000)
set -euo pipefail
MORVANE=$(realpath "${1:?the morvane binary}")
EVENTS=${2:-3000}
WORK=$(mktemp -d)
XVFB_PID=
PID=
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then kill -KILL "$PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/../xvfb.sh"
start_xvfb

setsid "$MORVANE" >"$WORK/out" 2>"$WORK/err" </dev/null &
PID=$!
WID=
for _ in $(seq 150); do
  WID=$(xdotool search --onlyvisible --name '^Morvane' 2>/dev/null | head -1 || true)
  if [ -n "$WID" ]; then break; fi
  kill -0 "$PID" 2>/dev/null || fail "ended before its window showed: $(cat "$WORK/err")"
  sleep 0.1
done
[ -n "$WID" ] || fail "no window"

# Keys that are not the break key with a Ctrl that an earlier press left held (Pause, Scroll Lock,
# F9), nor the program's window shortcuts.
keys=(a b c z q 1 5 0 space Return Tab BackSpace Escape Up Down Left Right Home End Insert Delete
  Prior Next F1 F2 F3 F4 F6 F8 F10 Shift_L Shift_R Control_L Alt_L Caps_Lock Num_Lock Print
  minus equal bracketleft slash KP_1 KP_Add KP_Enter)
mods=("" "" "ctrl+" "alt+" "shift+")
RANDOM=7
batch=()
sent=0
while [ "$sent" -lt "$EVENTS" ]; do
  key=${keys[RANDOM % ${#keys[@]}]}
  mod=${mods[RANDOM % ${#mods[@]}]}
  case $((RANDOM % 3)) in
    0) batch+=(keydown --window "$WID" "$mod$key" keyup --window "$WID" "$mod$key") ;;
    1) batch+=(keydown --window "$WID" "$mod$key") ;;
    *) batch+=(keyup --window "$WID" "$mod$key") ;;
  esac
  sent=$((sent + 2))
  if [ "${#batch[@]}" -ge 200 ]; then
    xdotool "${batch[@]}" 2>/dev/null || true
    batch=()
    kill -0 "$PID" 2>/dev/null || fail "ended during the flood: $(cat "$WORK/out" "$WORK/err")"
  fi
done
if [ "${#batch[@]}" -gt 0 ]; then xdotool "${batch[@]}" 2>/dev/null || true; fi
# Every key up again, then an ordinary key, which ends a pause if the flood left one.
for key in "${keys[@]}"; do xdotool keyup --window "$WID" "$key" 2>/dev/null || true; done
xdotool keyup --window "$WID" ctrl alt shift 2>/dev/null || true
sleep 0.5
xdotool key --window "$WID" a
sleep 0.5
kill -0 "$PID" 2>/dev/null || fail "ended after the flood: $(cat "$WORK/out" "$WORK/err")"
grep -qF '*Break*' "$WORK/out" && fail "a break without the break key"

ctrl_key Pause
for _ in $(seq 100); do
  if ! kill -0 "$PID" 2>/dev/null; then break; fi
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null && fail "the break key after the flood was lost"
RC=0
wait "$PID" || RC=$?
PID=
[ "$RC" = 0 ] || fail "exit code $RC: $(cat "$WORK/err")"
# Under the leak checker the desktop's libraries' leaks do not count; one of our own does.
if grep -q 'ERROR: LeakSanitizer' "$WORK/err" && grep -q ' in morvane::' "$WORK/err"; then
  fail "a leak in the program's own code: $(cat "$WORK/err")"
fi
[ "$(grep -oF '*Break*' "$WORK/out" | wc -l)" = 1 ] || fail "not one *Break*: $(cat "$WORK/out")"
echo "key flood: $EVENTS events, no crash, no break; then one break key: one *Break*, exit code 0"

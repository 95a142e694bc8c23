#!/usr/bin/env bash
# In xterm with sixel (a VT340 with 256 colour registers) under Xvfb: morvane chooses sixel from
# the terminal's answer, and the captured window shows the raster scaled by the picture's rule,
# pixel for pixel, the seed point in exact white and every other colour as sixel's percentages
# carry it (0x55 and 0xAA arrive as 84 and 171); the break, the prompt and a key end the run.
source "$(dirname "$0")/lib.sh"
source "$HERE/../xvfb.sh"
start_xvfb
mkdir -p "$WORK/shots"
cat >"$WORK/xterm.sh" <<SCRIPT
cd '$WORK/shots'
env HOME='$WORK' XDG_CONFIG_HOME='$WORK/config' '$MORVANE' --terminal 2>'$WORK/err'
echo "exit=\$?" >'$WORK/exit'
sleep 60
SCRIPT
xterm -b 0 -bg black -fg grey -ti vt340 -xrm 'XTerm*numColorRegisters: 256' \
  -xrm 'XTerm*allowSendEvents: true' -geometry 120x40+0+0 -e bash "$WORK/xterm.sh" \
  2>"$WORK/xterm.log" &
XTERM_PID=$!
WID=
for _ in $(seq 100); do
  WID=$(xdotool search --pid "$XTERM_PID" 2>/dev/null | head -1 || true)
  [ -n "$WID" ] && break
  sleep 0.1
done
[ -n "$WID" ] || fail "no xterm window: $(cat "$WORK/xterm.log")"
sleep 3
xkey() { xdotool key --window "$WID" "$@" 2>/dev/null; }

xkey ctrl+F10
sleep 0.5
xkey ctrl+F5
wait_until shot_taken || fail "no screenshot after Ctrl+F5: $(cat "$WORK/err")"
sleep 0.5
geometry=$(xwininfo -id "$WID")
width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
import -window "$WID" -depth 8 "rgb:$WORK/capture.rgb"
screenshot_raster
python3 "$HERE/picture_check.py" sixel "$WORK/raster.rgb" "$WORK/capture.rgb" "$width" "$height" \
  120 40 $((width / 120)) $((height / 40)) || fail "the window is not the raster scaled"

xkey ctrl+c
sleep 0.3
xkey ctrl+c
sleep 1
[ ! -e "$WORK/exit" ] || fail "ended without waiting for a key"
xkey a
wait_until test -s "$WORK/exit" || fail "no end after a key"
grep -qx 'exit=0' "$WORK/exit" || fail "$(cat "$WORK/exit")"
[ ! -s "$WORK/err" ] || fail "standard error: $(cat "$WORK/err")"
echo "terminal sixel: the xterm window is the raster scaled, in sixel's colours"

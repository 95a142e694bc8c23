#!/usr/bin/env bash
# A terminal with images under Xvfb: xterm with sixel (a VT340 with 256 colour registers), or
# kitty. morvane chooses the way from the terminal's answers, and the captured window shows the
# raster scaled by the picture's rule, pixel for pixel: in kitty in the exact palette colours, in
# sixel with the seed point in exact white and every other colour as sixel's percentages carry it
# (0x55 and 0xAA arrive as 84 and 171). The break, the prompt and a key end the run.
#   images.sh MORVANE xterm|kitty
source "$(dirname "$0")/lib.sh"
terminal=${2:?xterm or kitty}
source "$HERE/../xvfb.sh"
start_xvfb
mkdir -p "$WORK/shots"
cat >"$WORK/inside.sh" <<SCRIPT
cd '$WORK/shots'
# The size as the program reads it: rows, columns, and the cells' size in pixels.
python3 -c 'import fcntl, struct, termios; r, c, w, h = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))); print(r, c, w // c, h // r)' >'$WORK/size'
env HOME='$WORK' XDG_CONFIG_HOME='$WORK/config' '$MORVANE' --terminal 2>'$WORK/err'
echo "exit=\$?" >'$WORK/exit'
sleep 60
SCRIPT
start_terminal() {
  case $terminal in
    xterm)
      xterm -b 0 -bg black -fg grey -ti vt340 -xrm 'XTerm*numColorRegisters: 256' \
        -xrm 'XTerm*allowSendEvents: true' -geometry 120x40+0+0 -e bash "$WORK/inside.sh" \
        2>"$WORK/terminal.log" &
      ;;
    kitty)
      kitty --config NONE -o window_padding_width=0 -o placement_strategy=top-left \
        -o background=#000000 -o remember_window_size=no -o initial_window_width=720 \
        -o initial_window_height=520 bash "$WORK/inside.sh" >"$WORK/terminal.log" 2>&1 &
      ;;
  esac
  TERMINAL_PID=$!
  WID=
  for _ in $(seq 150); do
    WID=$(xdotool search --pid "$TERMINAL_PID" 2>/dev/null | head -1 || true)
    [ -n "$WID" ] && return 0
    kill -0 "$TERMINAL_PID" 2>/dev/null || return 0
    sleep 0.1
  done
}
case $terminal in
  xterm) colours=sixel ;;
  kitty) colours=exact ;;
  *) fail "unknown terminal $terminal" ;;
esac
# Now and then a terminal fails to reach a server that has just started: once more then.
start_terminal
if [ -z "$WID" ] && ! kill -0 "$TERMINAL_PID" 2>/dev/null; then start_terminal; fi
[ -n "$WID" ] || fail "no $terminal window: $(cat "$WORK/terminal.log")"
wait_until test -s "$WORK/size" || fail "nothing ran in $terminal"
sleep 3
# A terminal may replace its first window once its renderer is up: the one now shown.
WID=$(xdotool search --onlyvisible --pid "$TERMINAL_PID" 2>/dev/null | tail -1 || true)
[ -n "$WID" ] || fail "no $terminal window shown"
xkey() { xdotool key --window "$WID" "$@" 2>/dev/null; }

xkey ctrl+F10
sleep 0.5
xkey ctrl+F5
wait_until shot_taken || fail "no screenshot after Ctrl+F5: $(cat "$WORK/err")"
sleep 0.5
geometry=$(xwininfo -id "$WID") || fail "the $terminal window went away"
width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
read -r rows columns cell_width cell_height <"$WORK/size" || fail "size: $(cat "$WORK/size")"
import -window "$WID" -depth 8 "rgb:$WORK/capture.rgb"
screenshot_raster
python3 "$HERE/picture_check.py" "$colours" "$WORK/raster.rgb" "$WORK/capture.rgb" "$width" \
  "$height" "$columns" "$rows" "$cell_width" "$cell_height" ||
  fail "the $terminal window is not the raster scaled"

# The break key ends the pause; once the walk moves again, the second one ends the run.
xkey ctrl+c
moved() { ! import -window "$WID" -depth 8 rgb:- | cmp -s - "$WORK/capture.rgb"; }
wait_until moved || fail "the walk did not go on after the pause"
xkey ctrl+c
sleep 1
[ ! -e "$WORK/exit" ] || fail "ended without waiting for a key"
xkey a
wait_until test -s "$WORK/exit" || fail "no end after a key"
grep -qx 'exit=0' "$WORK/exit" || fail "$(cat "$WORK/exit")"
[ ! -s "$WORK/err" ] || fail "standard error: $(cat "$WORK/err")"
echo "terminal images in $terminal: the window is the raster scaled, in $colours colours"

#!/usr/bin/env bash
# The screensaver on a window another program made, as a settings dialog's preview: the picture
# at the window's size, letterboxed at 4:3, following it as it is resized small and large; the
# window destroyed ends the run at once with exit 0, SIGTERM with 143, SIGINT (a break) with 0, and
# none writes to standard output. --root without a screensaver daemon draws on the root window.
#   window_id.sh SCREENSAVER TEST_WINDOW
source "$(dirname "$0")/lib.sh"
TEST_WINDOW=${2:?the test window program}
TW_PID=
XVFB_SCREEN=1920x1440x24 start_xvfb

# A test window of WIDTH x HEIGHT; TW_ID is its id.
open_test_window() {
  coproc TW { exec "$TEST_WINDOW" "$1" "$2"; }
  TW_PID=$TW_PID
  read -r -t 10 TW_ID <&"${TW[0]}" || fail "the test window did not open"
}

# The test window goes, and with it its window.
close_test_window() {
  kill "$TW_PID"
  wait "$TW_PID" 2>/dev/null || true
}

# The run ended within a second with EXIT_CODE $1 and nothing on standard output.
expect_quiet_end() {
  wait_gone "$MORVANE_PID" 1 || fail "still running a second after $2"
  wait_exit 1
  [ "$EXIT_CODE" = "$1" ] || fail "exit code $EXIT_CODE after $2, not $1: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "standard output after $2: $(head -c 200 "$WORK/out")"
  sanitizers_quiet
}

open_test_window 800 600
start_morvane --window-id "$TW_ID"
wait_for_picture "$TW_ID" --walker
for size in "320 200" "1600 1200" "150 300" "1900 700"; do
  xdotool windowsize --sync "$TW_ID" $size
  # Until the picture is drawn at the new size.
  wait_for_picture "$TW_ID" --walker >"$WORK/found"
  cat "$WORK/found"
  [ "$CAPTURED_W $CAPTURED_H" = "$size" ] || fail "the window is $CAPTURED_W x $CAPTURED_H, not $size"
done
echo "--window-id: the picture follows 800x600, 320x200, 1600x1200, 150x300 and 1900x700 at 4:3"

# Uncovered: drawn again.
xdotool windowunmap --sync "$TW_ID"
xdotool windowmap --sync "$TW_ID"
wait_for_picture "$TW_ID"
echo "unmapped and mapped again: drawn again"

close_test_window
expect_quiet_end 0 "the window was destroyed"
echo "the window destroyed: exit 0 at once, nothing on standard output"

# Square pixels: the raster in proportion, 1280 x 700 in 1280 x 960, rows 130 to 829.
open_test_window 1280 960
start_morvane --square-pixels --window-id "$TW_ID"
wait_for_picture "$TW_ID" --square --walker
kill -TERM "$MORVANE_PID"
expect_quiet_end 143 "SIGTERM"
close_test_window
echo "--square-pixels: 1280x700 in the middle of 1280x960"

open_test_window 640 480
start_morvane --window-id "$(printf '%d' "$TW_ID")"
wait_for_picture "$TW_ID"
kill -TERM "$MORVANE_PID"
expect_quiet_end 143 "SIGTERM"
# The window is left with its own grey background, no picture on it.
capture_rgb "$TW_ID" after
[ "$(convert -size 640x480 -depth 8 rgb:"$WORK/after.rgb" -unique-colors -format '%k %[pixel:p{0,0}]' info:)" = "1 srgb(128,128,128)" ] ||
  fail "the window after SIGTERM is not its own grey"
echo "a decimal window id; SIGTERM: exit 143 at once, nothing on standard output, nothing left on the window"
start_morvane --window-id "$TW_ID"
wait_for_picture "$TW_ID"
kill -INT "$MORVANE_PID"
expect_quiet_end 0 "SIGINT"
echo "SIGINT: a break, exit 0 at once, nothing on standard output"
close_test_window

unset XSCREENSAVER_WINDOW
start_morvane --root
wait_for_picture root --walker
kill -TERM "$MORVANE_PID"
expect_quiet_end 143 "SIGTERM"
echo "--root without a screensaver daemon: the root window, 1920x1440 at 4:3"

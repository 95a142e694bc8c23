#!/usr/bin/env bash
# Ctrl+Pause, Ctrl+Scroll Lock and the laptop's Ctrl+F9 end the run with "*Break*"; with standard
# output redirected nothing waits for a key. Ctrl let go in another window does not count.
source "$(dirname "$0")/lib.sh"
start_xvfb
for key in Pause Scroll_Lock F9; do
  start_morvane
  find_window
  ctrl_key "$key"
  expect_break_report 30
  echo "Ctrl+$key: *Break*, exit 0"
done
# xdotool's own order for ctrl+Pause, Ctrl released before the key's release.
start_morvane
find_window
xdotool keydown --window "$WID" ctrl keydown --window "$WID" Pause
release_keys ctrl Pause
expect_break_report 30
echo "ctrl+Pause as one chord: *Break*, exit 0"

# Ctrl let go while another window has the focus is let go for the program too (the window system
# releases what was held when the focus comes back): Scroll Lock alone is then no break.
xclock -geometry 100x100+0+0 >/dev/null 2>&1 &
CLOCK_PID=$!
trap 'kill "$CLOCK_PID" 2>/dev/null || true; cleanup' EXIT
OTHER=$(xdotool search --sync --onlyvisible --class xclock | head -1)
start_morvane
find_window
xdotool windowfocus --sync "$WID"
xdotool keydown ctrl
sleep 0.3
xdotool windowfocus --sync "$OTHER"
xdotool keyup ctrl
xdotool windowfocus --sync "$WID"
sleep 0.5
xdotool key Scroll_Lock
sleep 1
still_running
xdotool keydown ctrl key Scroll_Lock
xdotool keyup ctrl 2>/dev/null || true
expect_break_report 30
echo "Ctrl released in another window: Scroll Lock alone is no break, Ctrl+Scroll Lock is"

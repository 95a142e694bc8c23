#!/usr/bin/env bash
# Ctrl+Pause, Ctrl+Scroll Lock and the laptop's Ctrl+F9 end the run with "*Break*"; with standard
# output redirected nothing waits for a key.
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

#!/usr/bin/env bash
# Ctrl+C typed into the window is an ordinary key: the walk goes on.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_morvane
find_window
square_pixels
ctrl_key c
xdotool key --window "$WID" ctrl+c
sleep 1
still_running
expect_moving "after Ctrl+C"
sanitizers_quiet
echo "Ctrl+C: the walk goes on"

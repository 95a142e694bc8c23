#!/usr/bin/env bash
# SIGINT ends the run like the break key; closing the window is a break without the key prompt,
# also while the walk is paused.
source "$(dirname "$0")/lib.sh"
start_xvfb

start_morvane
find_window
kill -INT "$MORVANE_PID"
expect_break_report 30
echo "SIGINT: *Break*, exit 0"

start_wm
start_morvane
find_window
close_window
expect_break_report 30
echo "window closed: *Break*, exit 0"

start_morvane
find_window
ctrl_key Num_Lock
sleep 0.5
close_window
expect_break_report 30
echo "window closed during a pause: *Break*, exit 0"

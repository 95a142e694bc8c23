#!/usr/bin/env bash
# Ctrl+Num Lock, Pause and the laptop's Ctrl+F10 hold the walk; a letter resumes it; Shift does
# not; the break key during a pause only ends the pause, also with an Alt pressed during it.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_morvane
find_window
square_pixels
expect_moving "before the pause"

ctrl_key Num_Lock
sleep 0.3
expect_held "after Ctrl+Num Lock"
xdotool key --window "$WID" shift
sleep 0.2
expect_held "after Shift during the pause"
xdotool key --window "$WID" a
sleep 0.3
expect_moving "after a letter ended the pause"

xdotool key --window "$WID" Pause
sleep 0.3
expect_held "after Pause"
ctrl_key Pause
sleep 0.3
expect_moving "after the break key ended the pause"
still_running

ctrl_key F10
sleep 0.3
expect_held "after Ctrl+F10"
xdotool key --window "$WID" space
sleep 0.3
expect_moving "after Space ended the pause"

# Alt pressed during a pause is swallowed and never held for the program: Ctrl+Scroll Lock with Alt
# still down is the break key, and ends the pause.
ctrl_key Num_Lock
sleep 0.3
expect_held "after Ctrl+Num Lock again"
xdotool keydown --window "$WID" alt
sleep 0.2
expect_held "with Alt held during the pause"
xdotool key --window "$WID" ctrl+Scroll_Lock
sleep 0.3
expect_moving "after Ctrl+Scroll Lock with Alt held since the pause began"
xdotool keyup --window "$WID" alt
still_running

ctrl_key Pause
expect_break_report 30
echo "pause keys hold the walk; keys end the pause; the break key then ends the run"

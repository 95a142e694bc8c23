#!/usr/bin/env bash
# Ctrl+F5 writes the raster, exactly as the window shows it at square pixels, and its 4:3 picture
# to the pictures folder of the user directories; the pause holds through it (host keys never reach
# the program). A second press never replaces the first pair. Where nothing can be written, the
# title and standard error say so and the run goes on.
source "$(dirname "$0")/lib.sh"
mkdir -p "$WORK/config" "$WORK/home/Shots"
printf 'XDG_PICTURES_DIR="$HOME/Shots"\n' >"$WORK/config/user-dirs.dirs"
export XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home"
shots="$WORK/home/Shots"

start_xvfb
start_morvane
find_window
square_pixels
ctrl_key Num_Lock
sleep 0.3
capture window
ctrl_key F5
sleep 0.5
expect_held "after Ctrl+F5 during the pause"

title=$(xdotool getwindowname "$WID")
square=$(ls "$shots" | grep -E '^morvane-[0-9]{4}(-[0-9]{2}){5}\.png$' || true)
[ -n "$square" ] || fail "no screenshot in the pictures folder: $(ls -a "$shots")"
scaled="${square%.png}-4x3.png"
[ -f "$shots/$scaled" ] || fail "no $scaled beside $square"
case $title in *"saved $shots/$square"*) ;; *) fail "title '$title' does not say where" ;; esac

# The raster file against the window's middle 640 x 350 (rows 65 to 414), pixel for pixel.
[ "$(identify -format '%w %h' "$shots/$square")" = "640 350" ] || fail "raster file size"
convert "$WORK/window.png" -crop 640x350+0+65 +repage -depth 8 rgb:"$WORK/window.rgb"
convert "$shots/$square" -depth 8 rgb:"$WORK/square.rgb"
cmp -s "$WORK/window.rgb" "$WORK/square.rgb" || fail "the PNG differs from the window's raster"
grep -q '#FFFFFF' "$WORK/window.txt" || fail "the capture has no seed point"

# The 4:3 file: 640 x 480, each row a copy of the raster row under its centre.
[ "$(identify -format '%w %h' "$shots/$scaled")" = "640 480" ] || fail "4:3 file size"
convert "$shots/$square" -sample 640x480\! -depth 8 rgb:"$WORK/expected43.rgb"
convert "$shots/$scaled" -depth 8 rgb:"$WORK/scaled.rgb"
cmp -s "$WORK/expected43.rgb" "$WORK/scaled.rgb" || fail "the 4:3 file is not the raster's rows repeated"

# Two more presses: new names, the first pair untouched.
cp "$shots/$square" "$WORK/first.png"
ctrl_key F5
ctrl_key F5
sleep 0.5
[ "$(ls "$shots" | wc -l)" = 6 ] || fail "after three screenshots: $(ls "$shots")"
cmp -s "$WORK/first.png" "$shots/$square" || fail "the first screenshot was replaced"
[ -z "$(ls -a "$shots" | grep '^\.morvane\|^\..*XXXX\|^\.[^.]')" ] || fail "temporary files left: $(ls -a "$shots")"

xdotool key --window "$WID" a
sleep 0.3
expect_moving "after a letter ended the pause"
ctrl_key Pause
expect_break_report 30

# Nowhere to write: no pictures folder, and the current directory takes no files.
rm "$WORK/config/user-dirs.dirs"
(cd /proc && setsid "$MORVANE" >"$WORK/out" 2>"$WORK/err" </dev/null) &
MORVANE_PID=$!
find_window
ctrl_key F5
sleep 0.5
title=$(xdotool getwindowname "$WID")
case $title in *"screenshot failed: cannot write /proc/morvane-"*) ;; *) fail "title after a failure: '$title'" ;; esac
grep -q '^morvane: screenshot failed: cannot write /proc/morvane-.*\.png: ' "$WORK/err" ||
  fail "standard error after a failure: '$(cat "$WORK/err")'"
expect_moving "after a failed screenshot"
ctrl_key Pause
expect_break_report 30
echo "screenshot: the exact raster and its 4:3 picture, new names each time, failures reported"

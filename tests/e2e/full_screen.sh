#!/usr/bin/env bash
# Alt+Enter fills the desktop; with square pixels the raster is scaled by exactly 2 with nearest:
# the seed point is a 2 x 2 white block, and every raster pixel a solid block of a palette colour.
# Alt+Enter again gives the window back.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_wm
start_morvane
find_window
xdotool key --window "$WID" alt+Return
square_pixels
sleep 0.5
read -r width height < <(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[ "$width" = 1280 ] && [ "$height" = 1024 ] || fail "full screen is ${width}x$height"
top=$(( (1024 - 700) / 2 ))
expected="398,$((350 + top)) 399,$((350 + top)) 398,$((351 + top)) 399,$((351 + top)) "
# The first frames at the new size may still be on their way under load.
for _ in $(seq 20); do
  capture full
  white=$(awk '$2 == "#FFFFFF" { print $1 }' "$WORK/full.txt" | tr '\n' ' ')
  [ "$white" = "$expected" ] && break
  sleep 0.25
done
# A walker that reached the centre has erased the seed point: then there is no white at all.
[ "$white" = "$expected" ] || [ -z "$white" ] || fail "white pixels at '$white'"
# Every raster pixel a solid 2 x 2 block of one palette colour: nearest alone, no blending.
palette='#000000 #0000AA #00AA00 #00AAAA #AA0000 #AA00AA #AA5500 #AAAAAA #555555 #5555FF #55FF55 #55FFFF #FF5555 #FF55FF #FFFF55 #FFFFFF'
faults=$(awk -v p="$palette" -v t="$top" '
  BEGIN { n = split(p, a, " "); for (i = 1; i <= n; i++) ok[a[i]] = 1 }
  { split($1, c, ","); x = c[1]; y = c[2]
    if (!($2 in ok)) { print "colour " $2 " at " $1; next }
    if (x < 0 || x >= 1280 || y < t || y >= t + 700) next
    k = int(x / 2) "," int((y - t) / 2)
    if (k in block && block[k] != $2) print "block " k " has " block[k] " and " $2
    block[k] = $2 }' "$WORK/full.txt" | head -5)
[ -z "$faults" ] || fail "not sharp 2 x 2 blocks of palette colours: $faults"
xdotool key --window "$WID" alt+Return
sleep 0.5
read -r width height < <(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "back from full screen: ${width}x$height"
still_running
sanitizers_quiet
echo "full screen: exact 2x nearest; back to 640 x 480"

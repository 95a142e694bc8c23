#!/usr/bin/env bash
# The real window shows the seed point at raster pixel (199, 175), in palette colours only, and
# the walk moves.
source "$(dirname "$0")/lib.sh"
export MORVANE_PACE_REPORT=1
start_xvfb
# The seed point is not protected: a walker that reaches the centre erases it. That is rare in
# the first seconds of a run, so a run that has lost it is started again.
for attempt in 1 2 3; do
  start_morvane
  find_window
  read -r width height < <(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  [ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x$height, not 640x480 (4:3)"
  square_pixels
  capture first
  grep -q '#FFFFFF' "$WORK/first.txt" && break
  [ "$attempt" = 3 ] && break
  kill -KILL "$MORVANE_PID"
  wait "$MORVANE_PID" 2>/dev/null || true
done
sleep 0.5
capture second

palette='#000000 #0000AA #00AA00 #00AAAA #AA0000 #AA00AA #AA5500 #AAAAAA #555555 #5555FF #55FF55 #55FFFF #FF5555 #FF55FF #FFFF55 #FFFFFF'
strays=$(awk -v p="$palette" 'BEGIN { n = split(p, a, " "); for (i = 1; i <= n; i++) ok[a[i]] = 1 } !($2 in ok)' "$WORK/first.txt" | head -5)
[ -z "$strays" ] || fail "colours outside the palette: $strays"

top=$(( (height - 350) / 2 ))
white=$(awk '$2 == "#FFFFFF" { print $1 }' "$WORK/first.txt")
[ "$white" = "199,$((175 + top))" ] || fail "white pixels at '$white', not at raster (199, 175)"

outside=$(awk -v t="$top" '$2 != "#000000" { split($1, c, ","); if (c[2] < t || c[2] >= t + 350) print }' "$WORK/first.txt" | head -3)
[ -z "$outside" ] || fail "picture outside the letterbox: $outside"

# A walker near the left or bottom edge is not drawn, and a loaded machine presents few frames:
# look a few times.
for _ in $(seq 10); do
  grep -q '#FFFF55' "$WORK/first.txt" "$WORK/second.txt" && break
  sleep 0.5
  capture second
done
grep -q '#FFFF55' "$WORK/first.txt" "$WORK/second.txt" || fail "no yellow walker head"
cmp -s "$WORK/first.txt" "$WORK/second.txt" && fail "the walk did not move in 0.5 s"
# Under Xvfb the renderer is a software one, so the picture is made in software unless the
# renderer's way is asked for.
case ${MORVANE_PRESENT:-} in
  renderer) way='renderer (' ;;
  *) way='software' ;;
esac
grep -qF "morvane: presenting by $way" "$WORK/err" || fail "presenting: $(grep presenting "$WORK/err")"
still_running
sanitizers_quiet
echo "presenting by $way; seed at raster (199, 175); palette colours only; the walk moves"

#!/usr/bin/env bash
# morvane.exe under Wine in a private X server: the window opens at 4:3, and Alt+Enter makes it
# cover the screen and come back; at square pixels it shows the raster pixel for pixel; Ctrl+F5
# writes a screenshot to the Pictures folder whose run the Linux record tool replays to the same
# raster, and the window too (--run); the break key ends the run with exit 0; where the Pictures
# folder takes no files, the title and standard error say so in one line and the run goes on.
#   window.sh MORVANE.EXE MORVANE-RECORD
source "$(dirname "$0")/../e2e/lib.sh"
RECORD=${2:?the Linux morvane-record}

# The X server first, which Wine's desktop process takes at its start; then a Wine prefix of the
# test's own (about ten seconds), whose Pictures folder is a folder of the test's.
start_xvfb
export WINEPREFIX=$WORK/wine WINEDEBUG=-all HOME=$WORK/home
mkdir -p "$HOME"
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
wineboot -i >/dev/null 2>&1
pictures=$WINEPREFIX/drive_c/users/$(id -un)/Pictures
rm -rf "$pictures"
mkdir -p "$pictures"

start_window() {
  (cd "$WORK" && setsid wine "$MORVANE" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null) &
  MORVANE_PID=$!
  WID=
  for _ in $(seq 600); do
    WID=$(xdotool search --onlyvisible --name '^Morvane' 2>/dev/null | head -1 || true)
    if [ -n "$WID" ]; then break; fi
    kill -0 "$MORVANE_PID" 2>/dev/null || fail "morvane.exe ended: $(cat "$WORK/out" "$WORK/err")"
    sleep 0.1
  done
  [ -n "$WID" ] || fail "no window: $(cat "$WORK/err")"
  xdotool windowfocus --sync "$WID"
  sleep 0.5
}

# Keys through the X server's test extension, to the window with the focus (Wine takes no keys
# sent to a window).
ctrl_press() {
  xdotool keydown ctrl keydown "$1"
  sleep 0.1
  xdotool keyup "$1" keyup ctrl 2>/dev/null || true
}

break_ends_with_zero() {
  ctrl_press Pause
  wait_exit 30
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the break: $(cat "$WORK/err")"
  [ "$(cat "$WORK/out")" = "*Break*" ] || fail "output after the break: '$(cat "$WORK/out")'"
}

start_window
read -r width height < <(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[ $((width * 3)) = $((height * 4)) ] || fail "the window is ${width} x ${height}, not 4:3"
width_is() { [ "$(xwininfo -id "$WID" | awk '/Width:/ { print $2 }')" = "$1" ]; }
alt_enter() {
  xdotool keydown alt keydown Return
  xdotool keyup Return keyup alt
}
# Alt+Enter: the whole screen (Xvfb's 1280 x 1024), and back.
alt_enter
wait_until width_is 1280 || fail "Alt+Enter: the window did not cover the screen"
alt_enter
wait_until width_is "$width" || fail "Alt+Enter again: the window did not come back"

# Square pixels, the walk paused: the window's middle 640 x 350 is the screenshot's raster, pixel
# for pixel.
ctrl_press F7
ctrl_press Num_Lock
sleep 0.5
xwd -id "$WID" -silent | convert xwd:- -crop 640x350+0+65 +repage -depth 8 rgb:"$WORK/window.rgb"
ctrl_press F5
for _ in $(seq 50); do
  square=$(ls "$pictures" | grep -E '^morvane-[0-9]{4}(-[0-9]{2}){5}\.png$' || true)
  [ -n "$square" ] && break
  sleep 0.1
done
[ -n "$square" ] || fail "no screenshot in the Pictures folder: $(ls -a "$pictures") $(cat "$WORK/err")"
[ -f "$pictures/${square%.png}-4x3.png" ] || fail "no 4:3 picture beside $square"
sleep 0.3
case $(xdotool getwindowname "$WID") in *"saved "*"$square"*) ;; *) fail "the title does not say where" ;; esac
convert "$pictures/$square" -depth 8 rgb:"$WORK/shot.rgb"
cmp -s "$WORK/window.rgb" "$WORK/shot.rgb" || fail "the window's picture differs from the screenshot"
xdotool key a
still_running
break_ends_with_zero

# The screenshot's run, replayed by the Linux record tool, draws its raster again.
"$RECORD" --run "$pictures/$square" --png "$WORK/again.png" >/dev/null ||
  fail "the record tool could not replay $square"
convert "$WORK/again.png" -depth 8 rgb:"$WORK/again.rgb"
cmp -s "$WORK/shot.rgb" "$WORK/again.rgb" || fail "the replay's raster differs from the screenshot"

# And the window's own replay of it.
cp "$pictures/$square" "$WORK/shot.png"
start_window --run shot.png
case $(xdotool getwindowname "$WID") in *replay*) ;; *)
  fail "the replay's title: '$(xdotool getwindowname "$WID")'" ;;
esac
break_ends_with_zero

# A Pictures folder that takes no files.
rm -rf "$pictures"
ln -s /proc "$pictures"
start_window
ctrl_press F5
sleep 1
case $(xdotool getwindowname "$WID") in *"screenshot failed: cannot write "*) ;; *)
  fail "title after a failure: '$(xdotool getwindowname "$WID")'" ;;
esac
[ "$(grep -c . "$WORK/err")" = 1 ] && grep -q '^morvane: screenshot failed: cannot write .*\.png: ' "$WORK/err" ||
  fail "standard error after a failure: '$(cat "$WORK/err")'"
still_running
break_ends_with_zero
echo "window under Wine: 4:3, full screen, the exact picture, a screenshot that replays on Linux and in the window, the break, an unwritable folder"

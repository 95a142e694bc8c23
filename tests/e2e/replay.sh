#!/usr/bin/env bash
# A screenshot carries the run that drew it: the record tool replays it to the same picture, pixel
# for pixel, for a run taken as it walks, one whose clock crossed midnight, and one taken while
# paused; the window replays it too, and says so in its title.
source "$(dirname "$0")/lib.sh"
RECORD="$(dirname "$MORVANE")/morvane-record"
mkdir -p "$WORK/config" "$WORK/home/Shots"
printf 'XDG_PICTURES_DIR="$HOME/Shots"\n' >"$WORK/config/user-dirs.dirs"
export XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home"
shots="$WORK/home/Shots"

# The newest 640 x 350 screenshot, once it is there.
newest_shot() {
  ls -t "$shots" | grep -E '^morvane-[0-9-]+\.png$' | grep -v -- '-4x3\.png$' | head -1
}
# The pictures folder holds at least $1 files.
shots_reach() {
  [ "$(ls "$shots" | wc -l)" -ge "$1" ]
}
take_shot() {
  local before
  before=$(ls "$shots" | wc -l)
  ctrl_key F5
  wait_until shots_reach $((before + 2)) ||
    fail "no screenshot after Ctrl+F5: the title '$(xdotool getwindowname "$WID" 2>&1)', $(cat "$WORK/err")"
  SHOT="$shots/$(newest_shot)"
}
# The record tool's replay of the screenshot's run draws the screenshot's picture.
expect_replayed() {
  local what=$1
  "$RECORD" --run "$SHOT" --png "$WORK/again.png" --stats "$WORK/again.json" >"$WORK/record.out" \
    2>"$WORK/record.err" || fail "$what: the record tool refused the screenshot: $(cat "$WORK/record.err")"
  convert "$SHOT" -depth 8 rgb:"$WORK/shot.rgb"
  convert "$WORK/again.png" -depth 8 rgb:"$WORK/again.rgb"
  cmp -s "$WORK/shot.rgb" "$WORK/again.rgb" || fail "$what: the replay's picture differs from the screenshot"
  "$RECORD" --run "${SHOT%.png}-4x3.png" --png "$WORK/again43.png" >/dev/null 2>&1 ||
    fail "$what: the 4:3 screenshot carries no run"
  cmp -s "$WORK/again.png" "$WORK/again43.png" || fail "$what: the 4:3 screenshot's run differs"
}
run_text() {
  strings -n 1 "$SHOT" | sed -n '/^morvane-run 1$/,/^end$/p'
}

start_xvfb

# A few seconds of a live run, taken as it walks.
start_morvane
find_window
sleep 2
take_shot
expect_replayed "a live run"
plots=$(run_text | sed -n 's/^plots //p')
[ "${plots:-0}" -gt 1000 ] || fail "the run holds only '$plots' plots"
ctrl_key Pause
expect_break_report 30

# A clock that starts just before midnight and crosses it; then a screenshot while paused.
MORVANE_CLOCK_START=23:59:58.50 start_morvane
find_window
sleep 3
take_shot
expect_replayed "a run across midnight"
run_text | grep -q '^start 23:59:5' || fail "the run does not start before midnight: $(run_text | head -4)"
ctrl_key Num_Lock
sleep 1
take_shot
expect_replayed "a run taken while paused"
paused="$SHOT"
xdotool key --window "$WID" a
sleep 0.3
expect_moving "after the pause"
ctrl_key Pause
expect_break_report 30

# The window replays the run to its picture and holds there, its title saying so; a key goes on.
# Unpaced up to the picture: at 60 points a second it would take minutes to get there.
start_morvane --pace 60 --run "$paused"
find_window
held_title() { case $(xdotool getwindowname "$WID") in *"replay, held at its picture"*) ;; *) return 1 ;; esac; }
wait_until held_title || fail "the replay's title: '$(xdotool getwindowname "$WID")'"
square_pixels
capture replayed
convert "$WORK/replayed.png" -crop 640x350+0+65 +repage -depth 8 rgb:"$WORK/replayed.rgb"
convert "$paused" -depth 8 rgb:"$WORK/paused.rgb"
cmp -s "$WORK/replayed.rgb" "$WORK/paused.rgb" || fail "the window's replay differs from the screenshot"
xdotool key --window "$WID" a
expect_moving "the replay, past its picture"
case $(xdotool getwindowname "$WID") in *held*) fail "still held after a key" ;; *replay*) ;; *) fail "title" ;; esac
case $(xdotool getwindowname "$WID") in "Morvane - 60 points/s - replay") ;; *) fail "the pace after the hold: '$(xdotool getwindowname "$WID")'" ;; esac
ctrl_key Pause
expect_break_report 30

# A screenshot whose run was edited (its plot count a step's six plots more, the chunk's CRC made
# right again): the replay does not reach the picture, the title and one line on standard error
# say so, and the exit code is 2.
python3 - "$paused" "$WORK/edited.png" <<'PY'
import re, struct, sys, zlib
png = bytearray(open(sys.argv[1], "rb").read())
at = png.index(b"tEXtmorvane-run") - 4
length = struct.unpack(">I", png[at:at + 4])[0]
body = bytes(png[at + 4:at + 8 + length])
plots = int(re.search(rb"plots (\d+)", body).group(1))
edited = body.replace(b"plots %d" % plots, b"plots %d" % (plots + 6), 1)
chunk = struct.pack(">I", len(edited) - 4) + edited + struct.pack(">I", zlib.crc32(edited))
open(sys.argv[2], "wb").write(png[:at] + chunk + png[at + 12 + length:])
PY
start_morvane --run "$WORK/edited.png"
find_window
title_has() { case $(xdotool getwindowname "$WID") in *"$1"*) return 0 ;; *) return 1 ;; esac; }
wait_until title_has "does not match its" ||
  fail "an edited run's title: '$(xdotool getwindowname "$WID")'"
xdotool key --window "$WID" a
ctrl_key Pause
wait_exit 30
[ "$EXIT_CODE" = 2 ] || fail "an edited run: exit code $EXIT_CODE"
grep -q "^morvane: --run: '.*edited.png': the run does not match its" "$WORK/err" ||
  fail "an edited run: '$(cat "$WORK/err")'"

# A bad run: one line, exit code 2, no window.
printf 'morvane-run 9\n' >"$WORK/bad.txt"
set +e
"$MORVANE" --run "$WORK/bad.txt" >"$WORK/out" 2>"$WORK/err"
code=$?
set -e
[ "$code" = 2 ] || fail "a bad run file: exit code $code"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -q "^morvane: --run: .*version 9 is not supported" "$WORK/err" ||
  fail "a bad run file: '$(cat "$WORK/err")'"
echo "replay: live, across midnight and paused screenshots replay to the same picture"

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

# A screenshot whose picture is not what its run draws: one pixel's index changed, the run kept.
# The replay says so in the title and on standard error, holds as ever, and exits with 2.
python3 - "$paused" "$WORK/edited.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
chunks, at = [], 8
while at < len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    chunks.append((kind, data[at + 8:at + 8 + size]))
    at += 12 + size
pixels = bytearray(zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT')))
pixels[len(pixels) // 3] ^= 0x01  # a byte of a row in the top third, outside the circle's centre
out = [data[:8]]
done = False
for kind, body in chunks:
    if kind == b'IDAT':
        if done:
            continue
        body, done = zlib.compress(bytes(pixels)), True
    out.append(struct.pack('>I4s', len(body), kind) + body + struct.pack('>I', zlib.crc32(kind + body)))
open(sys.argv[2], 'wb').write(b''.join(out))
PY
start_morvane --run "$WORK/edited.png"
find_window
mismatch_title() { case $(xdotool getwindowname "$WID") in *"does not match its picture, held"*) ;; *) return 1 ;; esac; }
wait_until mismatch_title || fail "the edited replay's title: '$(xdotool getwindowname "$WID")'"
ctrl_key Pause
wait_exit 30
[ "$EXIT_CODE" = 2 ] || fail "the edited replay: exit code $EXIT_CODE"
grep -q '^morvane: the run does not match its picture$' "$WORK/err" || fail "standard error: $(cat "$WORK/err")"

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

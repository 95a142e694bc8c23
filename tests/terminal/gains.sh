#!/usr/bin/env bash
# What the terminal has of the view host, under tmux in symbols: the status on the last row (the
# pace, the pause, where a screenshot went); a screenshot that carries its run, which the record
# tool replays to the screenshot's raster and --run in the terminal replays to the screenshot's
# cells; a recording of whole frames; and what the terminal is actually sent, running and paused.
#   gains.sh MORVANE MORVANE_RECORD [VIDEO_PROBE]
source "$(dirname "$0")/lib.sh"
RECORD=${2:?the morvane-record binary}
PROBE=${3:-}
# 120 x 50: the picture takes every column and leaves rows free below it.
MORVANE_ENV="COLORTERM=truecolor MORVANE_PACE_REPORT=1" start_in_tmux 120 50 --terminal
wait_until test -s "$WORK/stty.before" || fail "the pane did not start"
last_row() { tmux -L "$SOCKET" capture-pane -p -t main | tail -1; }
row_has() { case $(last_row) in *"$1"*) return 0 ;; *) return 1 ;; esac; }
wait_until row_has "Morvane - 6000 points/s" || fail "no status: '$(last_row)'"

# What is sent: a second running, then a second paused.
tmux -L "$SOCKET" pipe-pane -o -t main "cat >'$WORK/sent'"
sleep 2
running=$(stat -c %s "$WORK/sent")
keys C-F10
wait_until row_has "paused" || fail "the pause is not shown: '$(last_row)'"
sleep 0.5
before=$(stat -c %s "$WORK/sent")
sleep 2
paused=$(($(stat -c %s "$WORK/sent") - before))
tmux -L "$SOCKET" pipe-pane -t main
[ "$running" -lt 100000 ] || fail "$running bytes sent in 2 s at the default pace"
[ "$paused" -lt 200 ] || fail "$paused bytes sent in 2 s paused"

# The screenshot names where it went, and carries the run that drew it.
keys C-F5
wait_until shot_taken || fail "no screenshot after Ctrl+F5"
wait_until row_has "saved $WORK/shots/morvane-" || fail "the status after Ctrl+F5: '$(last_row)'"
pane >"$WORK/pane.txt"
screenshot_raster
python3 "$HERE/picture_check.py" pane "$WORK/raster.rgb" "$WORK/pane.txt" 120 50 >&2 ||
  fail "the pane is not the screenshot scaled"
shot=$(ls -t "$WORK"/shots/*.png | grep -v -- '-4x3.png$' | head -1)
"$RECORD" --run "$shot" --png "$WORK/again.png" >/dev/null || fail "the record tool refused the run"
convert "$WORK/again.png" -depth 8 "rgb:$WORK/again.rgb"
cmp -s "$WORK/raster.rgb" "$WORK/again.rgb" || fail "the run does not replay to the screenshot"

# A recording: Ctrl+Shift+F5 starts and stops it, and its frames last as long as it did.
keys C-c  # the break key ends the pause
not_paused() { row_has "points/s" && ! row_has paused; }
wait_until not_paused || fail "the pause did not end: '$(last_row)'"
if [ -n "$PROBE" ]; then
  keys C-S-F5
  wait_until row_has "recording" || fail "no recording: '$(last_row)' $(cat "$WORK/err")"
  sleep 2
  keys C-S-F5
  wait_until row_has "saved $WORK/shots/morvane-" || fail "the recording's status: '$(last_row)'"
  video=$(ls "$WORK"/shots/*.mp4 | head -1)
  read -r codec pixels size frames seconds <<<"$("$PROBE" "$video")"
  [ "$frames" -ge 100 ] || fail "$video: $frames frames in about 2 s"
  awk -v f="$frames" -v s="$seconds" 'BEGIN { d = f / 60 - s; exit !(d < 0.002 && d > -0.002) }' ||
    fail "$video: $frames frames last $seconds s"
fi
keys C-c
prompt_shown() { tmux -L "$SOCKET" capture-pane -p -t main | grep -q 'Hit any key'; }
wait_until prompt_shown || fail "no report: $(tmux -L "$SOCKET" capture-pane -p -t main | head -3)"
sleep 0.5
keys a
wait_until test -s "$WORK/stty.after" || fail "no end after a key"
grep -qx 'exit=0' "$WORK/exit" || fail "$(cat "$WORK/exit")"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal's settings changed"

# The screenshot replayed in the terminal: held at its picture, the cells of the screenshot.
tmux -L "$SOCKET" kill-server
rm -f "$WORK/stty.before" "$WORK/stty.after" "$WORK/exit"
MORVANE_ENV="COLORTERM=truecolor" start_in_tmux 120 50 --terminal --run "$shot"
wait_until row_has "held at its picture" || fail "the replay is not held: '$(last_row)'"
sleep 1
pane >"$WORK/replayed.txt"
python3 "$HERE/picture_check.py" pane "$WORK/raster.rgb" "$WORK/replayed.txt" 120 50 >&2 ||
  fail "the replay's pane is not the screenshot scaled"
keys a
not_held() { row_has "6000 points/s" && ! row_has "held"; }
wait_until not_held || fail "a key did not end the hold: '$(last_row)'"
keys C-c
sleep 0.5
keys a
wait_until test -s "$WORK/stty.after" || fail "the replay did not end"
echo "terminal: status, run-carrying screenshot replayed in the record tool and the terminal," \
  "recording, $running bytes in 2 s running and $paused paused"

#!/usr/bin/env bash
# Under tmux in symbols: the pane shows the raster scaled by the picture's rule, cell for cell in
# its colours; Ctrl+C breaks with the report and the key prompt on the picture, a key ends the run
# and the pane is as it was: the normal screen with its line, the cursor shown, the same settings.
source "$(dirname "$0")/lib.sh"
MORVANE_ENV="COLORTERM=truecolor" start_in_tmux 160 50 --terminal
wait_until test -s "$WORK/stty.before" || fail "the pane did not start"
sleep 3
[ "$(pane_flag alternate_on)" = 1 ] || fail "not on the alternate screen: $(cat "$WORK/err")"
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the cursor is shown during the run"

# Paused, the picture stands still: a screenshot of the raster, then the pane.
keys C-F10
sleep 0.5
keys C-F5
wait_until shot_taken || fail "no screenshot after Ctrl+F5"
sleep 0.5
pane >"$WORK/pane.txt"
screenshot_raster
python3 "$HERE/picture_check.py" pane "$WORK/raster.rgb" "$WORK/pane.txt" 160 50 ||
  fail "the pane is not the raster scaled"

# The break key ends the pause; once the walk moves again, the second one ends the run.
keys C-c
moved() { ! pane | cmp -s - "$WORK/pane.txt"; }
wait_until moved || fail "the walk did not go on after the pause"
keys C-c
# The report and the prompt as characters in light grey over the picture's top rows, from its
# left edge (column 14 of the pane).
prompt_shown() {
  local top
  top=$(tmux -L "$SOCKET" capture-pane -p -t main | head -4)
  grep -q '^             \*Break\*' <<<"$top" &&
    grep -q '^             Hit any key to return to system' <<<"$top"
}
wait_until prompt_shown || fail "no report on the picture: $(pane | head -4)"
pane | head -1 | grep -q '38;2;170;170;170m.*\*Break\*' || fail "the report is not grey: $(pane | head -1)"
[ ! -e "$WORK/exit" ] || fail "ended without waiting for a key"
sleep 0.5  # keys typed before the wait begins are discarded
keys a
wait_until test -s "$WORK/stty.after" || fail "no end after a key: $(pane | tail -5)"
grep -qx 'exit=0' "$WORK/exit" || fail "$(cat "$WORK/exit")"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen is still on"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor stays hidden"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal's settings changed"
text=$(tmux -L "$SOCKET" capture-pane -p -t main)
head -3 <<<"$text" | tr -d '\r' >"$WORK/lines"
printf 'the line before the run\n*Break*\nHit any key to return to system\n' |
  cmp -s - "$WORK/lines" || fail "the pane after the run: $text"
[ ! -s "$WORK/err" ] || fail "standard error: $(cat "$WORK/err")"
echo "terminal symbols: the pane is the raster scaled; *Break*, the prompt, the pane restored"

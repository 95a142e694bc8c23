#!/usr/bin/env bash
# Under a terminal the break writes "*Break*" and the key prompt to it and over the picture; a key
# in the window ends the run.
source "$(dirname "$0")/lib.sh"
start_xvfb
socket="morvane-e2e-$$"
tmux -L "$socket" new -d -x 100 -y 30 -s main \
  "DISPLAY=$DISPLAY bash -c 'echo \$\$ >\"$WORK/pid\"; exec \"$MORVANE\"' 2>'$WORK/err'; echo \"exit=\$?\" >'$WORK/exit'; sleep 60"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; cleanup' EXIT
wait_until test -s "$WORK/pid" || true
MORVANE_PID=$(cat "$WORK/pid" 2>/dev/null || true)
[ -n "$MORVANE_PID" ] || fail "the terminal did not start morvane"
find_window
square_pixels
ctrl_key Pause
wait_until pane_has_prompt "$socket" || true
pane=$(tmux -L "$socket" capture-pane -p -t main)
grep -q '^\*Break\*$' <<<"$pane" || fail "terminal: no *Break* line: $pane"
grep -q '^Hit any key to return to system' <<<"$pane" || fail "terminal: no key prompt: $pane"
[ ! -e "$WORK/exit" ] || fail "ended without waiting for a key"

# The text stands over the picture in light grey, in the first two rows of 8 x 14 cells. The
# window may show it a frame or more after the terminal (much later on a loaded machine).
text=0
for _ in $(seq 30); do
  capture prompt
  text=$(awk '$2 == "#AAAAAA" { split($1, c, ","); if (c[2] >= 65 && c[2] < 65 + 28) n++ } END { print n + 0 }' "$WORK/prompt.txt")
  if [ "$text" -gt 50 ]; then break; fi
  sleep 0.2
done
[ "$text" -gt 50 ] || fail "no report text on the picture ($text grey pixels)"

sleep 0.5
press_key a
wait_until test -e "$WORK/exit" || true
grep -qx 'exit=0' "$WORK/exit" 2>/dev/null || fail "after a key: $(cat "$WORK/exit" 2>/dev/null || echo still running)"
MORVANE_PID=
sanitizers_quiet
echo "terminal: *Break*, the key prompt, a key ends the run with exit 0"

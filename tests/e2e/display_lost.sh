#!/usr/bin/env bash
# The X server going away mid-run ends the program at once with one line on standard error and
# exit code 3. Under a terminal, at the key prompt (raw terminal), the terminal's settings come
# back as they were.
source "$(dirname "$0")/lib.sh"
expected='morvane: the display connection was lost'

stop_xvfb() {
  kill -KILL "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# Mid-walk, standard streams redirected.
start_xvfb
start_morvane
find_window
start=$(date +%s%N)
stop_xvfb
wait_exit 10
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "ended ${elapsed_ms} ms after the X server was killed"
[ "$EXIT_CODE" = 3 ] || fail "exit code $EXIT_CODE, not 3: $(cat "$WORK/err")"
# Generous for loaded CI machines; the measured time is printed above.
[ "$elapsed_ms" -lt 3000 ] || fail "took ${elapsed_ms} ms to end"
grep -v -e '^==' -e '^$' "$WORK/err" | grep -vE 'Sanitizer|SUMMARY|suppressions' >"$WORK/err.lines" || true
[ "$(cat "$WORK/err.lines")" = "$expected" ] || fail "stderr is '$(cat "$WORK/err")'"
[ ! -s "$WORK/out" ] || fail "standard output: '$(cat "$WORK/out")'"
sanitizers_quiet

# At the key prompt under a terminal.
start_xvfb
socket="morvane-e2e-$$"
cat >"$WORK/run.sh" <<SCRIPT
stty -g >'$WORK/stty.before'
DISPLAY=$DISPLAY '$MORVANE' 2>'$WORK/err2'
echo "exit=\$?" >'$WORK/exit'
stty -g >'$WORK/stty.after'
sleep 60
SCRIPT
tmux -L "$socket" new -d -x 100 -y 30 -s main "bash '$WORK/run.sh'"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do
  MORVANE_PID=$(pgrep -n -f "^$MORVANE\$" || true)
  if [ -n "$MORVANE_PID" ]; then break; fi
  sleep 0.1
done
[ -n "$MORVANE_PID" ] || fail "the terminal did not start morvane"
WORK_OUT=$WORK/err2 find_window
ctrl_key Pause
wait_until pane_has_prompt "$socket" || fail "no key prompt"
sleep 0.3
stop_xvfb
wait_until test -s "$WORK/stty.after" || true
grep -qx 'exit=3' "$WORK/exit" 2>/dev/null || fail "under a terminal: $(cat "$WORK/exit" 2>/dev/null || echo still running)"
MORVANE_PID=
grep -qx "$expected" "$WORK/err2" || fail "under a terminal, stderr: '$(cat "$WORK/err2")'"
cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
  fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
echo "display lost: one line on stderr, exit 3, the terminal as it was"

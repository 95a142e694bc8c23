#!/usr/bin/env bash
# The terminal's edge cases: output to a pipe has no picture (line 10's report, one line on
# standard error); a terminal too small shows a notice until it grows; under tmux the queries
# leave no trace and the smallest picture keeps the report's lines apart; a terminal that declares and
# answers nothing gets symbols in its 16 colours after a short wait; MORVANE_DISPLAY picks it too;
# a stop and SIGTERM give the terminal back.
source "$(dirname "$0")/lib.sh"

# Standard output a pipe.
code=0
"$MORVANE" --terminal </dev/null 2>"$WORK/err" | cat >"$WORK/out" || code=$?
[ "$code" = 0 ] || fail "to a pipe: exit code $code"
printf '\r\nIllegal function call in line 10 of module MORVANE  at address ' >"$WORK/expected"
head -c "$(stat -c %s "$WORK/expected")" "$WORK/out" | cmp -s - "$WORK/expected" ||
  fail "to a pipe: $(od -c "$WORK/out" | head -5)"
printf 'morvane: no terminal to show the picture on (standard output is not one)\n' |
  cmp -s - "$WORK/err" || fail "to a pipe, standard error: $(cat "$WORK/err")"
for bad in --terminal=ascii --terminal= --terminals; do
  code=0
  "$MORVANE" "$bad" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
  [ "$code" = 2 ] && [ ! -s "$WORK/out" ] && grep -q "^morvane: unknown argument '$bad'" "$WORK/err" ||
    fail "$bad: exit code $code, $(cat "$WORK/err")"
done
code=0
MORVANE_DISPLAY=screen "$MORVANE" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
[ "$code" = 2 ] && grep -q "MORVANE_DISPLAY is 'screen'" "$WORK/err" ||
  fail "MORVANE_DISPLAY=screen: exit code $code, $(cat "$WORK/err")"

# Too small, then grown: the notice, then the picture with its seed point.
MORVANE_ENV="MORVANE_DISPLAY=terminal COLORTERM=truecolor" start_in_tmux 30 10
notice() { tmux -L "$SOCKET" capture-pane -p -t main | grep -q 'Terminal too small'; }
wait_until notice || fail "no notice in a 30 x 10 terminal: $(pane)"
tmux -L "$SOCKET" capture-pane -p -t main | grep -q 'needs 40 x 15' || fail "the notice: $(pane)"
tmux -L "$SOCKET" resize-window -t main -x 160 -y 50
seed() { pane | grep -q '38;2;255;255;255m\|48;2;255;255;255m'; }
wait_until seed || fail "no picture after the terminal grew: $(pane | head -3)"
! notice || fail "the notice stays after the terminal grew"
keys C-c
sleep 1
keys a
wait_until test -s "$WORK/stty.after" || fail "no end after a key"
grep -qx 'exit=0' "$WORK/exit" || fail "$(cat "$WORK/exit")"
tmux -L "$SOCKET" kill-server

# Under tmux with each TERM, also without TMUX as over SSH from one of its panes: the queries leave
# no trace (tmux takes an APC string as the pane's title), and at the smallest size *Break* and the
# prompt each keep their line.
for environment in "" "env -u TMUX TERM=xterm-256color" "env -u TMUX TERM=xterm-kitty" \
  "env -u TMUX -u TERM"; do
  rm -f "$WORK/exit" "$WORK/stty.before" "$WORK/stty.after"
  MORVANE_ENV="$environment" start_in_tmux 40 15 --terminal
  taken() { [ "$(pane_flag alternate_on)" = 1 ]; }
  wait_until taken || fail "[$environment] not on the alternate screen: $(cat "$WORK/err")"
  sleep 0.5
  keys C-c
  both_lines() {
    local top
    top=$(tmux -L "$SOCKET" capture-pane -p -t main | head -2)
    grep -q '^\*Break\*' <<<"$top" && grep -q '^Hit any key to return to system' <<<"$top"
  }
  wait_until both_lines || fail "[$environment] at 40 x 15: $(tmux -L "$SOCKET" capture-pane -p -t main | head -3)"
  sleep 0.5
  keys a
  wait_until test -s "$WORK/stty.after" || fail "[$environment] no end after a key"
  [ "$(pane_flag pane_title)" = "$TITLE" ] ||
    fail "[$environment] the pane's title became '$(pane_flag pane_title)'"
  ! tmux -L "$SOCKET" capture-pane -p -S - -t main | grep -q 'Gi=' ||
    fail "[$environment] a query shows in the pane"
  tmux -L "$SOCKET" kill-server
done

# Ctrl+Z gives the terminal back while stopped and takes it again when continued; SIGTERM ends the
# run with the terminal as it was.
rm -f "$WORK/exit" "$WORK/stty.before" "$WORK/stty.after"
start_in_tmux 100 30 --terminal
wait_until test -s "$WORK/stty.before" || fail "the pane did not start"
sleep 1
pid=$(pgrep -P "$(pane_flag pane_pid)")
[ "$(pane_flag alternate_on)" = 1 ] || fail "not on the alternate screen"
keys C-z
stopped() { ps -o stat= -p "$pid" | grep -q "^T"; }
wait_until stopped || fail "Ctrl+Z did not stop it"
[ "$(pane_flag alternate_on)" = 0 ] && [ "$(pane_flag cursor_flag)" = 1 ] ||
  fail "stopped with the terminal still taken"
kill -CONT "$pid"
taken() { [ "$(pane_flag alternate_on)" = 1 ]; }
wait_until taken || fail "not taken again when continued"
kill -TERM "$pid"
wait_until test -s "$WORK/stty.after" || fail "no end after SIGTERM"
grep -qx 'exit=143' "$WORK/exit" || fail "after SIGTERM: $(cat "$WORK/exit")"
[ "$(pane_flag alternate_on)" = 0 ] && [ "$(pane_flag cursor_flag)" = 1 ] ||
  fail "SIGTERM left the terminal taken"
cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "SIGTERM left the settings changed"
tmux -L "$SOCKET" kill-server

# A terminal that declares nothing (no TERM, no COLORTERM) and answers nothing (a bare pseudo
# terminal): the queries go out, and after the wait the picture comes in 16 colours.
mkfifo "$WORK/keys"
env -u TERM -u COLORTERM script -q -e -c "stty rows 50 cols 160; '$MORVANE' --terminal" /dev/null \
  <"$WORK/keys" >"$WORK/typescript" &
script_pid=$!
exec 4>"$WORK/keys"
typescript_has() { grep -qaF -- "$1" "$WORK/typescript"; }
wait_until typescript_has $'\e[?1049h' || fail "no alternate screen: $(od -c "$WORK/typescript" | head)"
sleep 0.5
printf '\003' >&4
wait_until typescript_has '*Break*' || fail "no report on the picture"
sleep 0.5  # keys typed before the wait begins are discarded
printf 'a' >&4
code=0
wait "$script_pid" || code=$?
exec 4>&-
[ "$code" = 0 ] || fail "under script: exit code $code"
grep -qa $'\e\[c' "$WORK/typescript" || fail "no queries sent"
grep -qa $'\e\[?1049h' "$WORK/typescript" || fail "no alternate screen"
grep -qa $'\e\[97m\|\e\[107m' "$WORK/typescript" || fail "no white seed in 16 colours"
! grep -qa '38;2;\|38;5;' "$WORK/typescript" || fail "colours a bare terminal may not have"
tail -c 60 "$WORK/typescript" | tr -d '\r' | grep -q $'\e\[?1049l\*Break\*' ||
  fail "the end: $(tail -c 120 "$WORK/typescript" | od -c | tail -8)"
echo "terminal cases: a pipe, too small then grown, tmux with each TERM at 40 x 15, Ctrl+Z and SIGTERM, a terminal that declares nothing"

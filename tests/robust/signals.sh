#!/usr/bin/env bash
# The window program under a terminal, with signals at every phase of a run: start-up, the walk, a
# pause, the key prompt, and the key prompt after line 10's report when there is no display.
# SIGINT is the break key: acted on once, swallowed at the key prompt, ending a pause instead of
# the run. SIGTERM, SIGHUP and SIGQUIT end the run at once with 128 + n and no prompt. A stop
# (Ctrl+Z) at the key prompt gives the terminal back until the program continues. After every run
# the terminal's settings are exactly as before.
#   signals.sh MORVANE
source "$(dirname "$0")/lib.sh"
MORVANE=$(realpath "${1:?the morvane binary}")
ENDING_SIGNALS=(TERM HUP QUIT)
start_xvfb

count() { screen_text | grep -oF -- "$1" | wc -l; }

code_of() { echo $((128 + $(kill -l "$1"))); }

# Not one report yet, and the program still runs.
expect_no_report() {
  still_running
  [ "$(count '*Break*')" = 0 ] || fail "a *Break* $*"
  [ "$(count 'Hit any key')" = 0 ] || fail "a key prompt $*"
}

# The key prompt, once its wait has begun (after a 200 ms pause; then the terminal is raw).
wait_for_prompt() {
  wait_for_text "Hit any key to return to system" "$1"
  sleep 0.5
}

start_without_display() {
  start_in_terminal env -u DISPLAY "$MORVANE"
  wait_for_prompt 60
  screen_text | grep -qF "Illegal function call in line 10 of module MORVANE  at address 1000:" ||
    fail "no line-10 report"
}

start_with_window() {
  start_in_terminal "$MORVANE"
  find_window 60
  sleep 0.3
}

# A storm of SIGINTs, Ctrl+C typed in the terminal, the break and pause keys in the window: the key
# prompt takes none of them.
expect_prompt_swallows_breaks() {
  for _ in $(seq 300); do kill -INT "$PID"; done
  type_key C-c
  if [ -n "${WID:-}" ]; then
    ctrl_key Pause
    ctrl_key Num_Lock
  fi
  sleep 0.5
  still_running
  [ "$(count '*Break*')" = "$1" ] || fail "a break at the key prompt wrote a report"
}

# --- No display: line 10's report and the key prompt.
WID=
start_without_display
expect_prompt_swallows_breaks 0
type_key a
expect_end 10 0
for signal in "${ENDING_SIGNALS[@]}"; do
  start_without_display
  kill -"$signal" "$PID"
  expect_end 10 "$(code_of "$signal")"
done
start_without_display
type_key 'C-\'
expect_end 10 "$(code_of QUIT)"
echo "no display, key prompt: SIGINTs, Ctrl+C swallowed; SIGTERM, SIGHUP, SIGQUIT, Ctrl+\\ end it"

# --- Start-up: once the break key's handler is in place the break waits for line 20, after the
# window has opened; the ending signals end the run at once.
start_in_terminal "$MORVANE"
wait_for_handler INT 60
sleep 0.02
kill -INT "$PID"
wait_for_text "Hit any key to return to system" 60
[ "$(count '*Break*')" = 1 ] || fail "not one *Break* for a break during start-up"
answer_prompt x
expect_end 10 0
for signal in "${ENDING_SIGNALS[@]}"; do
  start_in_terminal "$MORVANE"
  wait_for_handler "$signal" 60
  kill -"$signal" "$PID"
  expect_end 30 "$(code_of "$signal")"
  [ "$(count 'Hit any key')" = 0 ] || fail "a key prompt after SIG$signal"
done
echo "start-up: SIGINT breaks at line 20; SIGTERM, SIGHUP, SIGQUIT end at once"

# --- The walk, then its key prompt: a storm of SIGINTs gives one *Break*; at the prompt they are
# swallowed.
start_with_window
expect_picture_moving "before the break"
for _ in $(seq 300); do kill -INT "$PID" 2>/dev/null || break; done
wait_for_prompt 30
[ "$(count '*Break*')" = 1 ] || fail "not one *Break* for a storm"
expect_prompt_swallows_breaks 1
type_key Enter
expect_end 10 0
for signal in "${ENDING_SIGNALS[@]}"; do
  start_with_window
  kill -"$signal" "$PID"
  expect_end 30 "$(code_of "$signal")"
  [ "$(count 'Hit any key')" = 0 ] || fail "a key prompt after SIG$signal"
  start_with_window
  ctrl_key Pause
  wait_for_prompt 30
  kill -"$signal" "$PID"
  expect_end 30 "$(code_of "$signal")"
done
echo "walk: a storm of SIGINTs gives one *Break*; walk and key prompt: SIGTERM, SIGHUP, SIGQUIT end at once"

# --- A pause: SIGINT ends the pause, not the run; the ending signals end it.
start_with_window
ctrl_key Num_Lock
sleep 0.3
expect_picture_held "after the pause key"
kill -INT "$PID"
sleep 0.3
expect_picture_moving "after SIGINT ended the pause"
expect_no_report "after SIGINT during a pause"
xdotool key --window "$WID" Pause
sleep 0.3
expect_picture_held "after Pause"
kill -INT "$PID"
sleep 0.3
expect_no_report "after the second pause's SIGINT"
kill -INT "$PID"
answer_prompt a
expect_end 10 0
for signal in "${ENDING_SIGNALS[@]}"; do
  start_with_window
  ctrl_key Num_Lock
  sleep 0.3
  kill -"$signal" "$PID"
  expect_end 30 "$(code_of "$signal")"
done
echo "pause: SIGINT ends the pause and the walk goes on; SIGTERM, SIGHUP, SIGQUIT end it at once"

# --- Ctrl+Z at the key prompt, with and without a window: the terminal has its settings back while
# the program is stopped; once in the foreground again, one key (no Enter) ends the wait.
for phase in window no-display; do
  if [ "$phase" = window ]; then
    start_with_window
    ctrl_key Pause
    answer_prompt C-z
  else
    WID=
    start_without_display
    type_key C-z
  fi
  for _ in $(seq 200); do
    if [ -s "$RUN_DIR/stopped" ]; then break; fi
    sleep 0.05
  done
  [ -s "$RUN_DIR/stopped" ] || fail "$phase: not stopped by Ctrl+Z"
  cmp -s "$RUN_DIR/before" "$RUN_DIR/stopped" ||
    fail "$phase: terminal settings while stopped: $(cat "$RUN_DIR/stopped")"
  touch "$RUN_DIR/resume"
  sleep 1
  still_running
  type_key q
  expect_end 10 0
done
echo "Ctrl+Z at the key prompt: the terminal as before while stopped; raw again after fg"

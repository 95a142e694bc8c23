#!/usr/bin/env bash
# Signals at every phase of a run under a terminal: SIGINT is the break key (acted on once, never
# at the key prompt, ending a pause instead of the run); SIGTERM and SIGHUP end the run at once
# with 128 + n and no prompt. After every run the terminal's settings are exactly as before.
#   signals.sh CONSOLE_RUN
source "$(dirname "$0")/lib.sh"
PROGRAM=${1:?the console_run binary}

count() { screen_text | grep -oF -- "$1" | wc -l; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }

# Paused: the walk stands still (the pause loop sleeps), so it uses next to no processor time.
expect_held() {
  local before after
  before=$(cpu_ticks)
  sleep 0.5
  after=$(cpu_ticks)
  [ $((after - before)) -le 10 ] || fail "not held: $((after - before)) ticks in 0.5 s"
}
expect_walking() {
  local before after
  before=$(cpu_ticks)
  sleep 0.5
  after=$(cpu_ticks)
  [ $((after - before)) -ge 20 ] || fail "not walking: $((after - before)) ticks in 0.5 s"
}

# --- The key prompt after line 10's report: no signal but SIGTERM and SIGHUP ends the wait.
start_in_terminal "$PROGRAM" no-display
wait_for_text "Hit any key to return to system" 10
screen_text | grep -qF "Illegal function call in line 10 of module MORVANE  at address 1000:" ||
  fail "no line-10 report"
kill -INT "$PID"
for _ in $(seq 300); do kill -INT "$PID"; done
type_key C-c
sleep 0.5
still_running
[ "$(count '*Break*')" = 0 ] || fail "a break at the key prompt wrote a report"
type_key a
expect_end 10 0
echo "key prompt: SIGINT, a storm of 300 and Ctrl+C swallowed; a key ends it; terminal as before"

for signal in TERM HUP; do
  start_in_terminal "$PROGRAM" no-display
  wait_for_text "Hit any key to return to system" 10
  kill -"$signal" "$PID"
  expect_end 10 $((128 + $(kill -l "$signal")))
done
echo "key prompt: SIGTERM 143, SIGHUP 129; terminal as before"

# --- Start-up: during line 10's screen selection the break waits for line 20.
start_in_terminal "$PROGRAM" walk
wait_for_err opening 10
kill -INT "$PID"
wait_for_text "Hit any key to return to system" 10
[ "$(count '*Break*')" = 1 ] || fail "not one *Break*"
answer_prompt x
expect_end 10 0
for signal in TERM HUP; do
  start_in_terminal "$PROGRAM" walk
  wait_for_err opening 10
  kill -"$signal" "$PID"
  expect_end 10 $((128 + $(kill -l "$signal")))
  [ "$(count 'Hit any key')" = 0 ] || fail "a key prompt after SIG$signal"
done
echo "start-up: SIGINT breaks at line 20; SIGTERM, SIGHUP end at once; terminal as before"

# --- The walk: one break for a storm of SIGINTs; Ctrl+C typed in the terminal is SIGINT too.
start_in_terminal "$PROGRAM" walk
wait_for_err opening 10
expect_walking
for _ in $(seq 300); do kill -INT "$PID" 2>/dev/null || break; done
wait_for_text "Hit any key to return to system" 10
[ "$(count '*Break*')" = 1 ] || fail "not one *Break* for a storm"
answer_prompt Enter
expect_end 10 0
start_in_terminal "$PROGRAM" walk
wait_for_err opening 10
sleep 0.5
type_key C-c
answer_prompt q
expect_end 10 0
for signal in TERM HUP; do
  start_in_terminal "$PROGRAM" walk
  wait_for_err opening 10
  sleep 0.5
  kill -"$signal" "$PID"
  expect_end 10 $((128 + $(kill -l "$signal")))
  [ "$(count 'Hit any key')" = 0 ] || fail "a key prompt after SIG$signal"
done
echo "walk: a storm of SIGINTs gives one *Break*; Ctrl+C breaks; SIGTERM, SIGHUP end at once"

# --- A pause: SIGINT ends the pause, not the run; SIGTERM and SIGHUP end it.
start_in_terminal "$PROGRAM" walk
wait_for_err opening 10
sleep 0.3
kill -USR1 "$PID"
sleep 0.2
expect_held
kill -INT "$PID"
sleep 0.2
expect_walking
[ "$(count '*Break*')" = 0 ] || fail "a break during a pause ended the run"
kill -INT "$PID"
answer_prompt a
expect_end 10 0
for signal in TERM HUP; do
  start_in_terminal "$PROGRAM" walk
  wait_for_err opening 10
  kill -USR1 "$PID"
  sleep 0.4
  expect_held
  kill -"$signal" "$PID"
  expect_end 10 $((128 + $(kill -l "$signal")))
done
echo "pause: SIGINT ends the pause and the walk goes on; SIGTERM, SIGHUP end it at once"

#!/usr/bin/env bash
# A long window run at the fastest pace under Xvfb: Ctrl+F12 steps the pace up to "max"; the peak
# resident set (VmHWM) a few seconds in and at the end stays within a small margin; the break key
# then ends the run with "*Break*" and exit code 0.
#   window_long.sh MORVANE [SECONDS] [MARGIN_KIB]    (default 20 s, 4096 KiB)
source "$(dirname "$0")/lib.sh"
MORVANE=$(realpath "${1:?the morvane binary}")
SECONDS_TO_RUN=${2:-20}
MARGIN_KIB=${3:-4096}
WARM_UP_SECONDS=3
# The address sanitizer holds freed memory back in a quarantine of up to 256 MB, which would look
# like growth: measured without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
start_xvfb

peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status"; }
title() { xdotool getwindowname "$WID" 2>/dev/null || true; }

setsid "$MORVANE" >"$WORK/out" 2>"$WORK/err" </dev/null &
PID=$!
find_window 60
for _ in $(seq 10); do
  if [ "$(title)" = "Morvane - max" ]; then break; fi
  ctrl_key F12
  sleep 0.2
done
[ "$(title)" = "Morvane - max" ] || fail "the pace is not max: '$(title)'"

sleep "$WARM_UP_SECONDS"
early=$(peak_kib)
started=$(date +%s)
while [ $(($(date +%s) - started)) -lt "$((SECONDS_TO_RUN - WARM_UP_SECONDS))" ]; do
  kill -0 "$PID" 2>/dev/null || fail "ended during the run: $(cat "$WORK/out" "$WORK/err")"
  sleep 1
done
late=$(peak_kib)
cpu_s=$(awk '{ printf "%.1f", ($14 + $15) / 100 }' "/proc/$PID/stat")
# The thread sanitizer's own shadow and history grow with the run: no measure there.
if grep -q libtsan "/proc/$PID/maps"; then
  echo "under the thread sanitizer: peak memory not compared"
elif [ $((late - early)) -gt "$MARGIN_KIB" ]; then
  fail "peak memory grew from $early KiB to $late KiB in $SECONDS_TO_RUN s"
fi

ctrl_key Pause
for _ in $(seq 300); do
  if ! kill -0 "$PID" 2>/dev/null; then break; fi
  sleep 0.1
done
kill -0 "$PID" 2>/dev/null && fail "the break key did not end the run"
RC=0
wait "$PID" || RC=$?
[ "$RC" = 0 ] || fail "exit code $RC after the break: $(cat "$WORK/err")"
printf '*Break*' | cmp -s - "$WORK/out" || fail "output '$(head -c 100 "$WORK/out")', not *Break*"
if grep -E 'ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:' "$WORK/err" >&2; then
  fail "sanitizer report above"
fi
if grep -q 'ERROR: LeakSanitizer' "$WORK/err" && grep -q ' in morvane::' "$WORK/err"; then
  fail "a leak in the program's own code: $(cat "$WORK/err")"
fi
echo "window at max pace for $SECONDS_TO_RUN s: VmHWM $early KiB after ${WARM_UP_SECONDS} s, $late KiB at the end; $cpu_s s of processor time; *Break*, exit code 0"

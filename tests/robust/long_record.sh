#!/usr/bin/env bash
# morvane-record over a long run keeps its memory flat and ends cleanly with the break: the peak
# resident set of a run of SHORT steps and of one of LONG steps differ by less than 2 MiB.
#   long_record.sh PEAK_RSS MORVANE_RECORD [SHORT LONG]     (defaults 1000000 and 10000000)
source "$(dirname "$0")/lib.sh"
PEAK_RSS=$(realpath "${1:?the peak_rss binary}")
RECORD=$(realpath "${2:?the morvane-record binary}")
SHORT=${3:-1000000}
LONG=${4:-10000000}

# Runs the record tool for $1 steps; sets PEAK_KB (the peak resident set) and MS_TAKEN.
measure() {
  local steps=$1 started rc=0
  started=$(date +%s%N)
  "$PEAK_RSS" "$RECORD" --steps "$steps" >"$WORK/out" 2>"$WORK/err" || rc=$?
  MS_TAKEN=$((($(date +%s%N) - started) / 1000000))
  [ "$rc" = 0 ] || fail "$steps steps: exit code $rc: $(cat "$WORK/err")"
  [ "$(cat "$WORK/out")" = "*Break*" ] || fail "$steps steps: did not end with the break"
  PEAK_KB=$(awk '$1 == "peak_rss_kib" { print $2 }' "$WORK/err")
  [ -n "$PEAK_KB" ] || fail "$steps steps: no memory reading"
}

measure "$SHORT"
short_kb=$PEAK_KB
measure "$LONG"
long_kb=$PEAK_KB
echo "peak RSS: $short_kb KiB after $SHORT steps, $long_kb KiB after $LONG steps ($MS_TAKEN ms)"
[ $((long_kb - short_kb)) -lt 2048 ] || fail "memory grew by $((long_kb - short_kb)) KiB"
echo "long record run: memory flat, ended with *Break*, exit code 0"

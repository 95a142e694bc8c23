#!/usr/bin/env bash
# Ctrl+F11 and Ctrl+F12 step the pace through its presets: with MORVANE_PACE_REPORT set, the
# program writes the points plotted at each change, and the rate between two changes is the
# preset's. The title names the pace.
source "$(dirname "$0")/lib.sh"
export MORVANE_PACE_REPORT=1
start_xvfb
start_morvane
find_window
[ "$(xdotool getwindowname "$WID")" = "Morvane - 6000 points/s" ] || fail "title '$(xdotool getwindowname "$WID")'"

for _ in 1 2 3; do ctrl_key F11; done  # 6000 -> 2000 -> 600 -> 60
sleep 2
ctrl_key F12                           # 600
sleep 2
for _ in 1 2 3 4 5 6; do ctrl_key F12; done  # 2000 ... 600000, max
sleep 2
title=$(xdotool getwindowname "$WID")
ctrl_key F11                           # 600000
ctrl_key F12                           # max again, the top
ctrl_key F12
[ "$title" = "Morvane - max" ] || fail "title at the top: '$title'"
ctrl_key Pause
expect_break_report 30

# "morvane: at T s, N points plotted, PACE": the rate from a change to the next.
grep '^morvane: at ' "$WORK/err" >"$WORK/pace" || fail "no pace report: $(cat "$WORK/err")"
cat "$WORK/pace"
rate_after() {
  awk -v n="$1" 'NR == n { t = $3; p = $5 } NR == n + 1 { printf "%d\n", ($5 - p) / ($3 - t) }' "$WORK/pace"
}
[ "$(awk 'NR == 3 { print $NF }' "$WORK/pace")" = 60 ] || fail "third change is not to 60"
[ "$(awk 'NR == 4 { print $NF }' "$WORK/pace")" = 600 ] || fail "fourth change is not to 600"
[ "$(awk 'NR == 10 { print $NF }' "$WORK/pace")" = max ] || fail "tenth change is not to max"
slow=$(rate_after 3)
medium=$(rate_after 4)
fast=$(rate_after 10)
echo "points a second: $slow at 60, $medium at 600, $fast at max"
# A count is exact to within the batch being plotted (a refresh's worth of the pace before it):
# up to 33 points of the 2000 preset fall into the first interval.
[ "$slow" -ge 40 ] && [ "$slow" -le 100 ] || fail "$slow points a second at 60"
[ "$medium" -ge 450 ] && [ "$medium" -le 700 ] || fail "$medium points a second at 600"
[ "$fast" -gt $((medium * 10)) ] || fail "max ($fast a second) is not far above 600"
[ "$(tail -1 "$WORK/pace" | awk '{ print $NF }')" = end ] || fail "no end line"
echo "pace: the presets' rates, stepped with Ctrl+F11 and Ctrl+F12"

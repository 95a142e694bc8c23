#!/usr/bin/env bash
# With no display to show the raster, line 10 reports error 5; a driver the user asks for counts.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
start_morvane
wait_exit 60
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE, not 0: $(cat "$WORK/out" "$WORK/err")"
printf '\r\nIllegal function call in line 10 of module MORVANE  at address ' >"$WORK/expected"
head -c "$(stat -c %s "$WORK/expected")" "$WORK/out" | cmp -s - "$WORK/expected" ||
  fail "report: $(od -c "$WORK/out" | head -5)"
grep -Eq 'address [0-9A-F]{4}:[0-9A-F]{4}.$' "$WORK/out" || fail "no address in the report"
# Standard error holds the reason alone: no driver whose display is not named was tried.
printf 'morvane: no display to show the picture on (no X or Wayland display)\n' |
  cmp -s - "$WORK/err" || fail "standard error: $(cat "$WORK/err")"
sanitizers_quiet

# SDL_VIDEODRIVER set but empty names no driver: a display that is not there gives one line too.
SDL_VIDEODRIVER= DISPLAY=:987 start_morvane
wait_exit 60
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE with an empty SDL_VIDEODRIVER"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -q '^morvane: no display to show the picture on: x11' "$WORK/err" ||
  fail "standard error with an empty SDL_VIDEODRIVER: $(cat "$WORK/err")"

# Asked for by name, the offscreen driver shows the walk to nobody, and the walk runs.
SDL_VIDEODRIVER=offscreen start_morvane
sleep 1
still_running
echo "no display: error 5 in line 10; SDL_VIDEODRIVER=offscreen: the walk runs"

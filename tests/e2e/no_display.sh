#!/usr/bin/env bash
# With no display to show the raster the run ends with error 5; a driver the user asks for counts.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
start_morvane
wait_exit 60
[ "$EXIT_CODE" = 5 ] || fail "exit code $EXIT_CODE, not 5: $(cat "$WORK/out" "$WORK/err")"

# Asked for by name, the offscreen driver shows the walk to nobody, and the walk runs.
SDL_VIDEODRIVER=offscreen start_morvane
sleep 1
still_running
echo "no display: error 5; SDL_VIDEODRIVER=offscreen: the walk runs"

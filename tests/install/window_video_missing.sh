#!/usr/bin/env bash
# Without the video plugin, the window's recording key says in the title and in one line on
# standard error which package brings video, and the walk goes on.
#   window_video_missing.sh MORVANE
source "$(dirname "$0")/../e2e/lib.sh"
# A copy of its own, away from any plugin of the build tree.
cp "$MORVANE" "$WORK/morvane"
MORVANE=$WORK/morvane
title_has() { case $(xdotool getwindowname "$WID") in *"$1"*) return 0 ;; *) return 1 ;; esac; }

start_xvfb
start_morvane
find_window
xdotool keydown --window "$WID" ctrl keydown --window "$WID" shift keydown --window "$WID" F5
release_keys F5 shift ctrl
wait_until title_has "package morvane-video" ||
  fail "the title does not name the package: $(xdotool getwindowname "$WID")"
expect_moving "after the recording key"
ctrl_key Pause
expect_break_report 30
sanitizers_quiet
# The program's own lines: under a sanitizer build, a leak report of the desktop's libraries may
# follow them.
sed '/^=================================================================$/,$d' "$WORK/err" >"$WORK/own"
grep -c . "$WORK/own" | grep -qx 1 || fail "standard error: $(cat "$WORK/err")"
grep -q '^morvane: recording failed: .*package morvane-video' "$WORK/own" ||
  fail "standard error: $(cat "$WORK/err")"
echo "ok: $(cat "$WORK/err")"

#!/usr/bin/env bash
# Ctrl+Shift+F5 (or Ctrl+Alt+F5 where the window system passes it on) starts and stops a recording of what the window shows: an MP4 in the pictures folder,
# named as the screenshots are; the title says it is recording and then where it went, and the walk
# goes on meanwhile. A recording still going when the run ends is kept. Where nothing can be
# written, the title and standard error say so and the walk goes on.
#   recording.sh MORVANE VIDEO_PROBE
source "$(dirname "$0")/lib.sh"
PROBE=${2:?the video_probe binary}
mkdir -p "$WORK/config" "$WORK/home/Videos"
printf 'XDG_PICTURES_DIR="$HOME/Videos"\n' >"$WORK/config/user-dirs.dirs"
export XDG_CONFIG_HOME="$WORK/config" HOME="$WORK/home"
shots="$WORK/home/Videos"

# Ctrl+Shift+F5: an X server keeps Ctrl+Alt+F5 (a switch to virtual terminal 5) from every
# window.
record_key() {
  xdotool keydown --window "$WID" ctrl keydown --window "$WID" shift keydown --window "$WID" F5
  release_keys F5 shift ctrl
}
title_has() { case $(xdotool getwindowname "$WID") in *"$1"*) return 0 ;; *) return 1 ;; esac; }
# "CODEC PIXELS WxH FRAMES SECONDS" of a video, and its checks: H.264 4:2:0 at 1440 x 1080, at
# least $2 frames, lasting frames / 60 s.
expect_video() {
  local info codec pixels size frames seconds
  info=$("$PROBE" "$1") || fail "$1 does not decode"
  read -r codec pixels size frames seconds <<<"$info"
  [ "$codec $pixels $size" = "h264 yuv420p 1440x1080" ] || fail "$1: $info"
  [ "$frames" -ge "$2" ] || fail "$1: $frames frames, fewer than $2"
  awk -v f="$frames" -v s="$seconds" 'BEGIN { d = f / 60 - s; exit !(d < 0.002 && d > -0.002) }' ||
    fail "$1: $frames frames last $seconds s"
}

start_xvfb
start_morvane
find_window
record_key
wait_until title_has " - recording" || fail "the title does not say recording: $(xdotool getwindowname "$WID")"
expect_moving "while recording"
sleep 1
record_key
wait_until title_has "saved $shots/morvane-" || fail "the title after the stop: $(xdotool getwindowname "$WID")"
title_has " - recording" && fail "still recording after the second press"
video=$(ls "$shots" | grep -E '^morvane-[0-9]{4}(-[0-9]{2}){5}\.mp4$' || true)
[ -n "$video" ] || fail "no video in the pictures folder: $(ls -a "$shots")"
title_has "saved $shots/$video" || fail "the title does not name $video"
expect_video "$shots/$video" 60

# A recording still going at the end of the run is kept; a taken name gets a number.
record_key
wait_until title_has " - recording" || fail "the second recording did not start"
sleep 0.5
ctrl_key Pause
expect_break_report 30
[ "$(ls "$shots" | grep -c '\.mp4$')" = 2 ] || fail "after the run: $(ls "$shots")"
for file in "$shots"/*.mp4; do expect_video "$file" 1; done
[ -z "$(ls -a "$shots" | grep '^\.[^.]')" ] || fail "temporary files left: $(ls -a "$shots")"

# A replay held at its picture records as a live run does, and the recording's key does not end
# the hold.
printf 'morvane-run 1\nplots 3000\nreads 529\nstart 12:00:00.00\nend\n' >"$WORK/run.txt"
rm -f "$shots"/*.mp4
start_morvane --run "$WORK/run.txt"
find_window
wait_until title_has "held at its picture" || fail "the replay's title: '$(xdotool getwindowname "$WID")'"
record_key
wait_until title_has " - recording" || fail "the held replay does not say recording: $(xdotool getwindowname "$WID")"
sleep 1
record_key
wait_until title_has "saved $shots/morvane-" || fail "the held replay's recording: $(xdotool getwindowname "$WID")"
title_has "held at its picture" || fail "the recording's key ended the hold: $(xdotool getwindowname "$WID")"
for file in "$shots"/*.mp4; do expect_video "$file" 30; done
xdotool key --window "$WID" a
expect_moving "the replay, past its picture"
ctrl_key Pause
expect_break_report 30

# Nowhere to write: no pictures folder, and the current directory takes no files.
rm "$WORK/config/user-dirs.dirs"
(cd /proc && setsid "$MORVANE" >"$WORK/out" 2>"$WORK/err" </dev/null) &
MORVANE_PID=$!
find_window
record_key
wait_until title_has "recording failed: cannot write /proc/morvane-" ||
  fail "the title after a failure: '$(xdotool getwindowname "$WID")'"
grep -q '^morvane: recording failed: cannot write /proc/morvane-.*\.mp4: ' "$WORK/err" ||
  fail "standard error after a failure: '$(cat "$WORK/err")'"
expect_moving "after a failed recording"
ctrl_key Pause
expect_break_report 30
echo "recording: Ctrl+Shift+F5 records the window as MP4 beside the screenshots, a held replay too, failures reported"

# Shared helpers for the end-to-end tests: a private X server, the program, its window, captures.
# Sourced by each test; the test's first argument is the program to run.
set -euo pipefail

MORVANE=${1:?the morvane binary}
WORK=$(mktemp -d)
XVFB_PID=
MORVANE_PID=
WM_PID=

cleanup() {
  if [ -n "$MORVANE_PID" ] && kill -0 "$MORVANE_PID" 2>/dev/null; then kill -KILL "$MORVANE_PID" 2>/dev/null || true; fi
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"

start_wm() {
  openbox >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then return 0; fi
    kill -0 "$WM_PID" 2>/dev/null || fail "the window manager ended: $(cat "$WORK/wm.log")"
    sleep 0.1
  done
  fail "the window manager did not start in 60 s: $(cat "$WORK/wm.log")"
}

# Closes the window through the window manager, as its close button does. A loaded machine can
# lose the window manager's key, so it is sent again while the window is still there.
close_window() {
  for _ in $(seq 100); do
    if xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then break; fi
    sleep 0.1
  done
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$WID" key alt+F4 2>/dev/null || return 0
    for _ in $(seq 30); do
      xwininfo -id "$WID" >/dev/null 2>&1 || return 0
      kill -0 "$MORVANE_PID" 2>/dev/null || return 0
      sleep 0.1
    done
  done
}

# Starts the program in its own process group (so that SIGINT reaches it), output to a file.
start_morvane() {
  setsid "$MORVANE" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null &
  MORVANE_PID=$!
}

find_window() {
  WID=
  for _ in $(seq 300); do
    WID=$(xdotool search --pid "$MORVANE_PID" --onlyvisible --name '^Morvane' 2>/dev/null | head -1 || true)
    if [ -n "$WID" ]; then break; fi
    kill -0 "$MORVANE_PID" 2>/dev/null ||
      fail "morvane ended before its window showed: $(cat "$WORK/out" "$WORK/err" 2>/dev/null)"
    sleep 0.1
  done
  [ -n "$WID" ] || fail "no window: $(cat "${WORK_OUT:-$WORK/out}" "$WORK/err" 2>/dev/null)"
  sleep 0.3
}

# Square pixels at 640 x 480: the raster lies at its exact size in the middle, rows 65 to 414.
square_pixels() {
  xdotool key --window "$WID" ctrl+F7
  sleep 0.3
}

# The window's pixels as text lines "x,y: #RRGGBB".
capture() {
  local name=$1
  xwd -id "$WID" -silent | convert xwd:- -depth 8 "$WORK/$name.png"
  convert "$WORK/$name.png" -depth 8 txt:- | awk 'NR > 1 { sub(":", "", $1); print $1, $3 }' >"$WORK/$name.txt"
}

# A digest of the pixels of the window's raw capture, for telling whether the picture changed: far
# quicker than converting the capture. The header (with the window's title and place, big-endian)
# and the colour map before the pixels are left out.
capture_digest() {
  xwd -id "$WID" -silent >"$WORK/capture.xwd"
  local -a h
  # shellcheck disable=SC2207 # the bytes as words
  h=($(od -An -v -tu1 -N80 "$WORK/capture.xwd"))
  local header=$(((h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3]))
  local colours=$(((h[76] << 24) | (h[77] << 16) | (h[78] << 8) | h[79]))
  tail -c +$((header + 12 * colours + 1)) "$WORK/capture.xwd" | sha256sum | cut -d' ' -f1
}

# Runs the command until it succeeds, for up to 10 seconds; fails (status 1) if it never does.
wait_until() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The terminal pane shows the key prompt.
pane_has_prompt() {
  tmux -L "$1" capture-pane -p -t main | grep -q 'Hit any key to return to system'
}

# Waits up to $2 seconds for the program to end; sets EXIT_CODE.
wait_exit() {
  local seconds=$1
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$MORVANE_PID" 2>/dev/null; then
      EXIT_CODE=0
      wait "$MORVANE_PID" || EXIT_CODE=$?
      MORVANE_PID=
      return 0
    fi
    sleep 0.1
  done
  fail "morvane still running after $seconds s"
}

still_running() {
  kill -0 "$MORVANE_PID" 2>/dev/null || fail "morvane ended: $(cat "$WORK/out" "$WORK/err")"
}


# Under a sanitizer build: the desktop's libraries keep a few allocations to the end of the
# process, some in modules unloaded before the leak check; those leaks do not change the exit code,
# and only a leak with a frame of the program's own counts (below).
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:print_suppressions=0:exitcode=0"

# No sanitizer report on standard error.
sanitizers_quiet() {
  if grep -qE 'ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:' "$WORK/err"; then
    cat "$WORK/err" >&2
    fail "sanitizer report above"
  fi
  if grep -q 'ERROR: LeakSanitizer' "$WORK/err" && grep -q ' in morvane::' "$WORK/err"; then
    cat "$WORK/err" >&2
    fail "a leak in the program's own code"
  fi
  return 0
}

# The run ended by a break with standard output redirected: the file is "*Break*" and nothing else.
expect_break_report() {
  wait_exit "${1:-30}"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after the break"
  printf '*Break*' | cmp -s - "$WORK/out" || fail "output is '$(od -c "$WORK/out" | head -3)', not *Break*"
  sanitizers_quiet
}

# Two captures a second apart are the same; under load the key may take a moment to arrive, so a
# few tries are allowed (a walk that is not held changes the picture in every one).
expect_held() {
  local first
  for _ in 1 2 3 4 5; do
    first=$(capture_digest)
    sleep 1
    [ "$(capture_digest)" = "$first" ] && return 0
  done
  fail "the picture changed: $*"
}

# The picture changes within half a second; a walker that is not drawn (beyond the left or bottom
# edge) can keep it still that long, so a few tries are allowed.
expect_moving() {
  local first
  for _ in 1 2 3; do
    first=$(capture_digest)
    sleep 0.5
    [ "$(capture_digest)" = "$first" ] || return 0
  done
  fail "the picture stood still: $*"
}

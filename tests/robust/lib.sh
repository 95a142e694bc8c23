# Helpers for the process-level robustness tests: a private tmux server whose pane is the program's
# terminal, the terminal's settings before and after, the exit code, the screen's text; a private
# X server for the window program.
set -euo pipefail

WORK=$(mktemp -d)
TMUX_SOCKET=$WORK/tmux.sock
RUN=0
XVFB_PID=

cleanup() {
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${RUN_DIR:-}" ] && [ -f "$RUN_DIR/screen" ]; then
    echo "--- screen" >&2
    cat "$RUN_DIR/screen" >&2
  fi
  exit 1
}

# Under the leak checker the desktop's libraries keep a few allocations to the end of the process;
# those do not count (a leak with a frame of the program's own does, below).
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/../e2e/lsan.supp:print_suppressions=0:exitcode=0"
# The thread sanitizer's reports from inside the uninstrumented GL driver are suppressed in the
# program itself; ours still count.

source "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"

# Waits up to $1 seconds for the program's window; sets WID.
find_window() {
  WID=
  for _ in $(seq $(($1 * 10))); do
    WID=$(xdotool search --pid "$PID" --onlyvisible --name '^Morvane' 2>/dev/null | head -1 || true)
    if [ -n "$WID" ]; then return 0; fi
    kill -0 "$PID" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  fail "no window after $1 s"
}


# Waits up to $2 seconds until the program catches the signal $1 (its handler is in place).
wait_for_handler() {
  local bit
  bit=$(kill -l "$1")
  for _ in $(seq $(($2 * 200))); do
    local caught
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$PID/status" 2>/dev/null || true)
    if [ -n "$caught" ] && (((0x$caught >> (bit - 1)) & 1)); then return 0; fi
    sleep 0.005
  done
  fail "no handler for SIG$1 after $2 s"
}

# The window's picture, as a digest.
picture() {
  xwd -id "$WID" -silent | md5sum
}
expect_picture_held() {
  local a b
  a=$(picture)
  sleep 1
  b=$(picture)
  [ "$a" = "$b" ] || fail "the picture changed: $*"
}
expect_picture_moving() {
  local a b
  a=$(picture)
  sleep 0.5
  b=$(picture)
  [ "$a" != "$b" ] || fail "the picture stood still: $*"
}

# Starts `$@` in a fresh tmux pane (80 x 25) under bash, which records the terminal's settings
# before and after it, its exit code, and its process id. Sets RUN_DIR and PID. When the program
# stops (exit status 148), the shell records the terminal's settings in RUN_DIR/stopped and waits
# for RUN_DIR/resume to bring it back to the foreground.
start_in_terminal() {
  RUN=$((RUN + 1))
  RUN_DIR=$WORK/run$RUN
  mkdir "$RUN_DIR"
  local command
  command=$(printf '%q ' "$@")
  cat >"$RUN_DIR/shell" <<SCRIPT
stty -g >'$RUN_DIR/before'
echo \$\$ >'$RUN_DIR/shell-pid'
$command 2>'$RUN_DIR/err'
rc=\$?
if [ \$rc = 148 ]; then
  stty -g >'$RUN_DIR/stopped'
  while [ ! -e '$RUN_DIR/resume' ]; do sleep 0.05; done
  fg >/dev/null
  rc=\$?
fi
echo \$rc >'$RUN_DIR/rc'
stty -g >'$RUN_DIR/after'
sleep 60
SCRIPT
  # The program runs in the foreground of the pane's terminal, in its own process group (bash -m),
  # so that Ctrl+C typed in the pane reaches it alone.
  tmux -S "$TMUX_SOCKET" -f /dev/null new -d -x 80 -y 25 -s "run$RUN" \
    "bash -m '$RUN_DIR/shell'"
  PID=
  for _ in $(seq 200); do
    if [ -s "$RUN_DIR/shell-pid" ]; then
      PID=$(pgrep -P "$(cat "$RUN_DIR/shell-pid")" | head -1 || true)
      if [ -n "$PID" ]; then break; fi
    fi
    sleep 0.05
  done
  [ -n "$PID" ] || fail "the program did not start"
}

screen_text() {
  tmux -S "$TMUX_SOCKET" capture-pane -p -t "run$RUN" >"$RUN_DIR/screen" 2>/dev/null || true
  cat "$RUN_DIR/screen"
}

# Waits up to $2 seconds for the text $1 on the screen.
wait_for_text() {
  for _ in $(seq $(($2 * 20))); do
    if screen_text | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "no '$1' on the screen after $2 s"
}

# Waits up to $2 seconds for the line $1 on the program's standard error.
wait_for_err() {
  for _ in $(seq $(($2 * 20))); do
    if grep -qxF -- "$1" "$RUN_DIR/err" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  fail "no '$1' on standard error after $2 s"
}

type_key() {
  tmux -S "$TMUX_SOCKET" send-keys -t "run$RUN" "$1"
}

# The key prompt discards what was typed before its wait begins (after a 200 ms pause): answer it
# once it waits.
answer_prompt() {
  wait_for_text "Hit any key to return to system" 10
  sleep 0.5
  type_key "$1"
}

# Waits up to $1 seconds for the program to end; checks its exit code against $2 and that the
# terminal's settings are exactly as before.
expect_end() {
  for _ in $(seq $(($1 * 20))); do
    if [ -s "$RUN_DIR/after" ]; then break; fi
    sleep 0.05
  done
  [ -s "$RUN_DIR/after" ] || fail "still running after $1 s"
  local rc
  rc=$(cat "$RUN_DIR/rc")
  [ "$rc" = "$2" ] || fail "exit code $rc, not $2"
  cmp -s "$RUN_DIR/before" "$RUN_DIR/after" ||
    fail "terminal settings changed: $(cat "$RUN_DIR/before") -> $(cat "$RUN_DIR/after")"
  screen_text >/dev/null
  tmux -S "$TMUX_SOCKET" kill-sess -t "run$RUN" 2>/dev/null || true
  if grep -E 'ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:' "$RUN_DIR/err" >&2; then
    fail "sanitizer report above"
  fi
  if grep -q 'ERROR: LeakSanitizer' "$RUN_DIR/err" && grep -q ' in morvane::' "$RUN_DIR/err"; then
    fail "a leak in the program's own code: $(cat "$RUN_DIR/err")"
  fi
  return 0
}

still_running() {
  kill -0 "$PID" 2>/dev/null || fail "the program ended: $(cat "$RUN_DIR/rc" 2>/dev/null)"
}

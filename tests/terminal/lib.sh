# Shared helpers of the terminal tests: a work folder, a private tmux server, the picture check.
# Sourced by each test; the test's first argument is the morvane binary.
set -euo pipefail

MORVANE=${1:?the morvane binary}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
SOCKET="morvane-terminal-$$"
TITLE='the title before the run'
XVFB_PID=
TERMINAL_PID=

cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  if [ -n "$TERMINAL_PID" ]; then kill "$TERMINAL_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wait_until() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Runs morvane in a tmux pane of COLUMNS x ROWS: the settings of the terminal before and after in
# stty.before and stty.after, a line and the pane's title (TITLE) before it, its exit code in
# exit. Screenshots go to shots/. Further arguments are morvane's; MORVANE_ENV is put before it.
start_in_tmux() {
  local columns=$1 rows=$2
  shift 2
  mkdir -p "$WORK/shots"
  cat >"$WORK/pane.sh" <<SCRIPT
cd '$WORK/shots'
stty -g >'$WORK/stty.before'
echo 'the line before the run'
printf '\\033]2;%s\\033\\\\' '$TITLE'
env HOME='$WORK' XDG_CONFIG_HOME='$WORK/config' ${MORVANE_ENV:-} '$MORVANE' $* 2>'$WORK/err'
echo "exit=\$?" >'$WORK/exit'
stty -g >'$WORK/stty.after'
sleep 120
SCRIPT
  tmux -L "$SOCKET" new -d -x "$columns" -y "$rows" -s main "bash '$WORK/pane.sh'"
}

pane() {
  tmux -L "$SOCKET" capture-pane -p -e -N -t main
}

pane_flag() {
  tmux -L "$SOCKET" display -p -t main "#{$1}"
}

keys() {
  tmux -L "$SOCKET" send-keys -t main "$@"
}

shot_taken() {
  compgen -G "$WORK/shots/*.png" >/dev/null
}

# The newest 640 x 350 screenshot as RGB in raster.rgb.
screenshot_raster() {
  local shot
  shot=$(ls -t "$WORK"/shots/*.png 2>/dev/null | grep -v -- '-4x3.png$' | head -1 || true)
  [ -n "$shot" ] || fail "no screenshot in $(ls "$WORK/shots")"
  convert "$shot" -depth 8 "rgb:$WORK/raster.rgb"
}

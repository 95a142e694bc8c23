# Helpers of the screensaver's tests, over the end-to-end tests' own (a private X server, the
# program started in its own process group, waits): captures checked by picture.py, and the real
# xscreensaver run as an unprivileged user (it starts no screensaver as root).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
HERE=$(dirname "${BASH_SOURCE[0]}")
XS_PID=

stop_xscreensaver() {
  if [ -n "$XS_PID" ]; then
    xscreensaver-command -exit >/dev/null 2>&1 || kill "$XS_PID" 2>/dev/null || true
    XS_PID=
  fi
}
trap 'stop_xscreensaver; cleanup' EXIT

# The window (or with "root" the screen) captured as $WORK/NAME.rgb; CAPTURED_W and CAPTURED_H
# are its size.
capture_rgb() {
  local what=$1 name=$2
  local source=(-root)
  [ "$what" = root ] || source=(-id "$what")
  read -r CAPTURED_W CAPTURED_H < <(xwininfo "${source[@]}" |
    awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  xwd "${source[@]}" -silent | convert xwd:- -depth 8 rgb:"$WORK/$name.rgb"
}

# Checks the capture NAME with picture.py (its options after the name).
check_picture() {
  local name=$1
  shift
  python3 "$HERE/picture.py" "$WORK/$name.rgb" "$CAPTURED_W" "$CAPTURED_H" "$@"
}

# Waits up to 10 s until WHAT (a window id, or root) shows the picture as picture.py checks it
# (with its options after WHAT), and prints what it found. A walker is not always in sight: its
# head is drawn only on the screen, and the next one comes after an escape.
wait_for_picture() {
  local what=$1
  shift
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    capture_rgb "$what" wait 2>/dev/null && check_picture wait "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  capture_rgb "$what" wait && check_picture wait "$@"
  fail "no picture on $what"
}

# Waits up to SECONDS for the process PID to end (not a child of this shell: ended and not yet
# reaped by its parent counts as ended).
wait_gone() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 20))); do
    case $(ps -o stat= -p "$pid") in '' | Z*) return 0 ;; esac
    sleep 0.05
  done
  return 1
}

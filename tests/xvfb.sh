# A private X server for a test, and keys sent into the program's window. Sourced by a test's
# helpers once WORK, XVFB_PID and fail are defined; the test's cleanup stops the server
# (kill "$XVFB_PID").

# A fresh X server on a free display, without key auto-repeat; DISPLAY names it. XVFB_SCREEN
# gives its size (1280x1024x24); XVFB_OPEN=1 lets any user's clients in (-ac), for a test that
# runs one as another user.
start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -r \
    ${XVFB_OPEN:+-ac} 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 100); do
    if [ -s "$WORK/display" ]; then break; fi
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -1 "$WORK/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Releases keys sent with keydown to the window $WID. A key that ends the run takes the window with
# it, often before its release is sent (sooner on a loaded machine, where xdotool's pause between
# a press and its release stretches): a window that has gone is no failure, any other refusal is.
release_keys() {
  xdotool keyup --window "$WID" "$@" 2>"$WORK/keyup.err" && return 0
  if xwininfo -id "$WID" >/dev/null 2>&1; then
    cat "$WORK/keyup.err" >&2
    fail "the window refused the release of $*"
  fi
}

# One key pressed and released; the press may end the run.
press_key() {
  xdotool keydown --window "$WID" "$1"
  release_keys "$1"
}

# Keys in the natural order: Ctrl down, the key down, the key up, Ctrl up.
ctrl_key() {
  xdotool keydown --window "$WID" ctrl keydown --window "$WID" "$1"
  release_keys "$1" ctrl
}

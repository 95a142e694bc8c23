# A private X server for a test. Sourced by a test's helpers once WORK, XVFB_PID and fail are
# defined; the test's cleanup stops the server (kill "$XVFB_PID").

# A fresh X server on a free display, without key auto-repeat; DISPLAY names it. XVFB_SCREEN
# gives its size (1280x1024x24).
start_xvfb() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -r 2>"$WORK/xvfb.log" &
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

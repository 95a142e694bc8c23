#!/usr/bin/env bash
# The screensaver under the real xscreensaver, with a window manager, as a user sets it up: one
# line in ~/.xscreensaver. -activate brings the walk on the screen, -cycle starts it again in a new
# process, -deactivate ends it within a second with nothing left running. The settings dialog's
# preview shows it. Then, in a window of its own, closed through the window manager: exit 0 at
# once.
#   xscreensaver.sh SCREENSAVER
source "$(dirname "$0")/lib.sh"
SETTINGS_PID=
trap '[ -n "$SETTINGS_PID" ] && kill "$SETTINGS_PID" 2>/dev/null; stop_xscreensaver; cleanup' EXIT
XVFB_OPEN=1 start_xvfb
start_wm

# xscreensaver starts no screensaver as root: as root, it runs as nobody in a home of its own.
home=$WORK/home
mkdir "$home"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$WORK"
  as_user=(runuser -u nobody --)
  runuser -u nobody -- test -x "$MORVANE" || fail "nobody cannot run $MORVANE (a folder on its way is closed)"
fi
cat >"$home/.xscreensaver" <<END
mode: one
selected: 0
lock: False
splash: False
fade: False
unfade: False
timeout: 1:00:00
programs: "Morvane" $MORVANE --root
END
[ "$(id -u)" = 0 ] && chown -R nobody "$home"
MORVANE_CLOCK_START=09:06:08.00 "${as_user[@]}" env HOME="$home" DISPLAY="$DISPLAY" \
  xscreensaver -no-splash ${XS_VERBOSE:+-verbose} >"$WORK/xs.out" 2>"$WORK/xs.err" &
XS_PID=$!
wait_until xscreensaver-command -time >/dev/null 2>&1 ||
  fail "xscreensaver did not start: $(cat "$WORK/xs.err")"

# The processes running COMMAND (a pattern of its whole command line) that ANCESTOR started
# (through a shell, which they replace), among any others on the machine.
started_by() {
  local ancestor=$1 command=$2 pid up
  for pid in $(pgrep -f -x -- "$command"); do
    up=$pid
    while [ -n "$up" ] && [ "$up" -gt 1 ] && [ "$up" != "$ancestor" ]; do
      up=$(ps -o ppid= -p "$up" | tr -d ' ')
    done
    [ "$up" = "$ancestor" ] && echo "$pid"
  done
  return 0
}
hack_pid() { started_by "$XS_PID" "$MORVANE --root"; }
hack_running() { [ -n "$(hack_pid)" ]; }

xscreensaver-command -activate >/dev/null
wait_until hack_running || fail "-activate started nothing: $(cat "$WORK/xs.err")"
first=$(hack_pid)
wait_for_picture root --walker
echo "-activate: the walk on the screen, process $first"

xscreensaver-command -cycle >/dev/null
wait_gone "$first" 1 || fail "-cycle left process $first running"
wait_until hack_running || fail "-cycle started nothing again"
second=$(hack_pid)
[ "$second" != "$first" ] || fail "-cycle kept process $first"
wait_for_picture root --walker
echo "-cycle: the walk again, process $second"

xscreensaver-command -deactivate >/dev/null
wait_gone "$second" 1 || fail "-deactivate left process $second running a second later"
[ -z "$(hack_pid)" ] || fail "-deactivate left $(hack_pid) running"
grep -q 'Break\|Hit any key' "$WORK/xs.out" && fail "a report on standard output: $(cat "$WORK/xs.out")"
# Under a sanitizer build, what the screensaver's runs reported went to xscreensaver's log.
if grep -qE 'ERROR: AddressSanitizer|WARNING: ThreadSanitizer|runtime error:' "$WORK/xs.err"; then
  cat "$WORK/xs.err" >&2
  fail "sanitizer report above"
fi
echo "-deactivate: ended within a second, nothing left running, nothing written"

# The settings dialog: Morvane is in its list, chosen, and its preview runs it with --window-id on
# a window of the dialog's.
"${as_user[@]}" env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-settings >"$WORK/settings.log" 2>&1 &
SETTINGS_PID=$!
preview_pid() { started_by "$SETTINGS_PID" "$MORVANE --root --window-id 0x[0-9A-Fa-f]*"; }
preview_running() { [ -n "$(preview_pid)" ]; }
wait_until preview_running || wait_until preview_running ||
  fail "the settings dialog's preview started nothing: $(cat "$WORK/settings.log")"
preview=$(preview_pid)
preview_window=$(tr '\0' ' ' <"/proc/$preview/cmdline" | awk '{ print $NF }')
wait_for_picture "$preview_window" --walker
kill "$SETTINGS_PID"
wait_gone "$preview" 2 || fail "the preview still runs 2 s after the settings dialog ended"
SETTINGS_PID=
echo "the settings dialog's preview: the walk on its window $preview_window; gone with the dialog"

start_morvane
find_window
[ "$(xdotool getwindowname "$WID")" = Morvane ] || fail "its own window is named '$(xdotool getwindowname "$WID")'"
wait_for_picture "$WID" --walker
close_window
wait_exit 2
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after its window was closed, not 0"
[ ! -s "$WORK/out" ] || fail "standard output after its window was closed: $(head -c 200 "$WORK/out")"
sanitizers_quiet
echo "in a window of its own: the walk; closed, exit 0 at once and nothing written"

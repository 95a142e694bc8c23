#!/usr/bin/env bash
# Every setting the config file offers the settings dialog is one the screensaver takes: each
# option and toggle's arguments, after the file's own command (--root) and before the preview's
# --window-id, as the dialog runs it. Each run draws the walk, and ends at SIGTERM with 143.
#   config.sh SCREENSAVER CONFIG.xml TEST_WINDOW
source "$(dirname "$0")/lib.sh"
CONFIG=${2:?the config file}
TEST_WINDOW=${3:?the test window program}
XVFB_SCREEN=800x600x24 start_xvfb

# Small, as the dialog's preview: no seed point is looked for, which a fast pace soon wipes out.
coproc TW { exec "$TEST_WINDOW" 400 300; }
read -r -t 10 TW_ID <&"${TW[0]}" || fail "the test window did not open"

# The command's arguments, then one line for each setting: the arguments of each of its choices.
python3 - "$CONFIG" >"$WORK/settings" <<'END'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(" ".join(c.get("arg") for c in root.iter("command")))
for element in root.iter():
    for key in ("arg-set", "arg-unset"):
        if element.get(key):
            print(element.get(key))
END
command=$(head -1 "$WORK/settings")
count=0
while read -r arguments; do
  # shellcheck disable=SC2086 # the words of the arguments
  start_morvane $command $arguments --window-id "$TW_ID"
  shape=()
  case " $arguments " in *" --square-pixels "*) shape=(--square) ;; esac
  wait_for_picture "$TW_ID" "${shape[@]}" >/dev/null
  kill -TERM "$MORVANE_PID"
  wait_exit 2
  [ "$EXIT_CODE" = 143 ] || fail "'$arguments': exit $EXIT_CODE, not 143: $(cat "$WORK/err")"
  sanitizers_quiet
  count=$((count + 1))
done < <(tail -n +2 "$WORK/settings")
[ "$count" -gt 0 ] || fail "no settings in $CONFIG"
kill "$TW_PID"
echo "all $count settings of $(basename "$CONFIG") taken, each after '$command'"

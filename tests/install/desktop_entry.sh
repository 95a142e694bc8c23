#!/usr/bin/env bash
# The desktop entry validates, and starts the window program: its Exec and TryExec name PROGRAM's
# command, and PROGRAM is the window (its --version says morvane).
#   desktop_entry.sh ENTRY PROGRAM
set -euo pipefail
entry=$1 program=$2
desktop-file-validate "$entry"
command=$(basename "$program")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
try_exec=$(sed -n 's/^TryExec=//p' "$entry")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "${exec_line%% *}" = "$command" ] || fail "Exec=$exec_line does not start $command"
[ "$try_exec" = "$command" ] || fail "TryExec=$try_exec, not $command"
version=$("$program" --version)
[ "${version% *}" = morvane ] || fail "$program --version says '$version': not the window program"
echo "Exec=$exec_line and TryExec=$try_exec start $program ($version)"

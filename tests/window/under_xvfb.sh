#!/usr/bin/env bash
# Runs a test program in a private X server large enough for its windows. Under a sanitizer build
# the desktop's libraries keep a few allocations to the end of the process: as in the end-to-end
# tests, only a leak with a frame of the program's own counts.
set -euo pipefail
WORK=$(mktemp -d)
XVFB_PID=
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$(dirname "$0")/../xvfb.sh"
XVFB_SCREEN=2000x1500x24 start_xvfb
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../e2e/lsan.supp:print_suppressions=0:exitcode=0"
status=0
"$@" 2>"$WORK/err" || status=$?
cat "$WORK/err" >&2
if grep -q 'ERROR: LeakSanitizer' "$WORK/err" && grep -q ' in morvane::' "$WORK/err"; then
  fail "a leak in the program's own code"
fi
exit $status

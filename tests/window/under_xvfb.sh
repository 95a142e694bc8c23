#!/usr/bin/env bash
# Runs a test program in a private X server large enough for its windows.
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
"$@"

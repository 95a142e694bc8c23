#!/usr/bin/env bash
# Without the video plugin beside it or in its library folder, or with a plugin of another version
# beside it (--plugin), the record tool's --video is a bad argument: one line naming the package
# that brings video, exit 2, no file.
#   video_missing.sh [--plugin FILE] PROGRAM [EMULATOR...]
set -uo pipefail
plugin=
if [ "${1:-}" = --plugin ]; then
  plugin=$2
  shift 2
fi
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of its own, away from any plugin of the build tree.
cp "$program" "$work/morvane-record"
[ -z "$plugin" ] || cp "$plugin" "$work/morvane-video.so"
(cd "$work" && "$@" ./morvane-record --steps 10 --video run.mp4 >out 2>err)
status=$?
fail() { echo "FAIL: $*" >&2; sed 's/^/  stderr: /' "$work/err" >&2; exit 1; }
[ "$status" = 2 ] || fail "exit $status, not 2"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line on standard error"
grep -q 'package morvane-video' "$work/err" || fail "the line does not name the package morvane-video"
[ ! -e "$work/run.mp4" ] || fail "run.mp4 was written"
[ ! -s "$work/out" ] || fail "standard output: $(cat "$work/out")"
echo "without the plugin: $(cat "$work/err"), exit 2"

#!/usr/bin/env bash
# --help and --version print and exit 0; anything else is refused with exit code 2.
source "$(dirname "$0")/lib.sh"
"$MORVANE" --help >"$WORK/help" || fail "--help exit code $?"
grep -q '^Usage: morvane' "$WORK/help" || fail "--help: $(cat "$WORK/help")"
grep -q 'Ctrl+Pause' "$WORK/help" || fail "--help names no break key"
"$MORVANE" --version >"$WORK/version" || fail "--version exit code $?"
grep -Eq '^morvane [0-9]+\.[0-9]+' "$WORK/version" || fail "--version: $(cat "$WORK/version")"
for args in "--bogus" "-h" "walk" "--help --version" "--help extra"; do
  code=0
  # shellcheck disable=SC2086
  "$MORVANE" $args >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
  [ "$code" = 2 ] || fail "'$args': exit code $code, not 2"
  [ ! -s "$WORK/out" ] || fail "'$args' wrote to standard output"
  grep -q 'morvane:' "$WORK/err" || fail "'$args': no message on standard error"
done
echo "arguments: help, version, refusals"

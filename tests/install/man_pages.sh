#!/usr/bin/env bash
# A man page renders with no warnings, and every flag its program's --help names has an entry of
# its own under OPTIONS: a tag line that names it (a flag named only in another's text does not
# count).
#   man_pages.sh PROGRAM PAGE [PROGRAM PAGE]...
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
while [ $# -ge 2 ]; do
  program=$1 page=$2
  shift 2
  name=$(basename "$page")
  # Wide, unhyphenated and unjustified: each flag stays whole on one line.
  MANWIDTH=1000 man --warnings --nh --nj -l "$page" >"$work/text" 2>"$work/warnings"
  if [ -s "$work/warnings" ]; then
    echo "FAIL: $name renders with warnings:" >&2
    cat "$work/warnings" >&2
    status=1
  fi
  # The OPTIONS section's tag lines: indented as the section's text, not as an entry's.
  sed -n '/^OPTIONS$/,/^[A-Z]/p' "$work/text" | grep -E '^ {7}[^ ]' >"$work/entries" || true
  "$program" --help >"$work/help"
  flags=$(grep -oE -- '--[a-z0-9][a-z0-9-]*' "$work/help" | sort -u)
  [ -n "$flags" ] || { echo "FAIL: $(basename "$program") --help names no flag" >&2; status=1; }
  missing=()
  for flag in $flags; do
    grep -qE -- "(^|[ ,])$flag([^a-z0-9-]|\$)" "$work/entries" || missing+=("$flag")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: $name has no entry under OPTIONS for ${missing[*]}, which $(basename "$program") --help names" >&2
    status=1
  else
    echo "$name: no warnings; an entry under OPTIONS for each of $(echo $flags)"
  fi
done
exit $status

#!/usr/bin/env bash
# The manual pages as built say what the programs' --help says: each command of zelvano-teams is
# in the NAME line, and its SYNOPSIS line names every option its own --help lists; groff reads
# both pages without a warning.
# Usage: man_pages_check.sh TEAMS_PROGRAM PAGE_FOLDER
set -euo pipefail
teams=$1
pages=$2
fail() { echo "FAIL: $*"; exit 1; }

page=$pages/zelvano-teams.1
commands=$("$teams" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "no commands in zelvano-teams --help"
name=$(sed -n '/^\.SH NAME/{n;p;}' "$page")
for command in $commands; do
  # Here-strings, not pipes: grep -q leaves at its first match, and under pipefail the writer's
  # SIGPIPE would fail the check.
  grep -qw "$command" <<<"$name" || fail "NAME does not name $command: $name"
  synopsis=$(grep "^zelvano\\\\-teams $command " "$page") || fail "no SYNOPSIS line for $command"
  for option in $("$teams" "$command" --help | grep -oE '^  --[a-z-]+' | grep -v -- '--help'); do
    grep -qF -- "${option//-/\\-}" <<<"$synopsis" || fail "the SYNOPSIS of $command lacks $option"
  done
  echo "$command: in NAME, and its SYNOPSIS names its options"
done
for page in "$pages"/*.1; do
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
done
echo "groff reads the pages without a warning"

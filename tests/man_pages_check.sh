#!/usr/bin/env bash
# The manual pages as a reader sees them with `man` at 80 columns: no line is wider; every
# argument and option each program's --help lists has its own tagged entry under its command,
# shown by its argument's name (never CLI11's TEXT), with its description on the lines below;
# every command is in NAME and its SYNOPSIS names its options; the examples, joined where a
# line was broken, are the help's own; and groff reads both pages without a warning.
# Usage: man_pages_check.sh TEAMS_PROGRAM PAGE_FOLDER [EDITOR_PROGRAM]
set -euo pipefail
export LC_ALL=C.UTF-8
teams=$1
pages=$2
editor=${3:-}
fail() { echo "FAIL: $*"; exit 1; }

render() { MANWIDTH=80 man -l "$1" 2>&1; }

# The lines of SECTION (a heading at column 0) of a rendered page.
section() { awk -v name="$1" '/^[^ ]/ { inside = ($0 == name); next } inside'; }

# The lines under the subsection COMMAND (a heading at column 3) of a rendered section.
subsection() { awk -v name="   $1" '/^   [^ ]/ { inside = ($0 == name); next } inside'; }

# Each command line of a rendered page's blocks (indented 11), joined where broken with " \".
command_lines() {
  awk '/^           [^ ]/ || (held != "" && /^            +[^ ]/) {
         line = substr($0, 12)
         if (held != "") { sub(/^ +/, "", line); line = held " " line }
         if (line ~ / \\$/) { held = substr(line, 1, length(line) - 2); next }
         held = ""; print line
       }'
}

# The tagged entry of NAME in rendered text: its tag line, then the description indented under it
# (a tag of up to 6 characters shares its line with the description).
has_entry() {
  local text=$1 name=$2 value=$3
  awk -v tag="$name${value:+ $value}" '
    found == 1 { ok = ($0 ~ /^              [^ ]/); exit }
    $0 == "       " tag { found = 1; next }
    length(tag) <= 6 && index($0, "       " tag " ") == 1 && $0 ~ /^       [^ ]+ +[^ ]/ { ok = 1; exit }
    END { exit ok ? 0 : 1 }' <<<"$text"
}

# "--output FILE", "--dry-run", "ROM": each argument of a command's help, as NAME [VALUE].
help_arguments() {
  awk '/^Positionals:/ { mode = "p"; next } /^Options:/ { mode = "o"; next } /^[^ ]/ || /^$/ { mode = ""; next }
       mode == "p" && /^  [A-Z_]+ / { print $1; next }
       mode == "o" && /^  -/ {
         split($0, words, " "); name = words[1]; sub(/^-h,/, "", name)
         if (name == "--help") next
         value = (words[2] ~ /^[A-Z_]+(:.*)?$/) ? words[2] : ""
         sub(/:.*/, "", value); print name (value == "" ? "" : " " value)
       }'
}

check_width_and_groff() {
  local page=$1 shown
  shown=$(render "$page")
  [ -n "$shown" ] || fail "man shows nothing for $page"
  if wide=$(grep -n '.\{81\}' <<<"$shown"); then fail "$(basename "$page") has lines wider than 80 columns:"$'\n'"$wide"; fi
  if grep -qw TEXT <<<"$shown"; then fail "$(basename "$page") shows an argument as TEXT: $(grep -w TEXT <<<"$shown")"; fi
  local warnings
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  echo "$(basename "$page"): no line over 80 columns, no TEXT, groff -ww reads it without a warning"
}

page=$pages/zelvano-teams.1
check_width_and_groff "$page"
shown=$(render "$page")
commands=$("$teams" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "no commands in zelvano-teams --help"
name=$(section NAME <<<"$shown" | tr -s ' \n' ' ')
synopsis=$(section SYNOPSIS <<<"$shown" | tr -s ' \n' ' ')
listed=$(section COMMANDS <<<"$shown")
help_examples=$("$teams" --help | sed -n 's/^  \(zelvano-teams .*\)/\1/p')
for command in $commands; do
  grep -qw -- "$command" <<<"$name" || fail "NAME does not name $command: $name"
  entry=$(grep -oE "zelvano-teams $command( [^z]+)?" <<<"$synopsis") || fail "no SYNOPSIS for $command"
  text=$(subsection "$command" <<<"$listed")
  [ -n "$text" ] || fail "COMMANDS has no subsection $command"
  arguments=$("$teams" "$command" --help | help_arguments)
  [ -n "$arguments" ] || fail "found no arguments in zelvano-teams $command --help"
  while read -r argument value; do
    has_entry "$text" "$argument" "$value" ||
      fail "$command: no entry '$argument${value:+ $value}' with its description under it:"$'\n'"$text"
    case $argument in -*) grep -qF -- "$argument${value:+ $value}" <<<"$entry" || fail "the SYNOPSIS of $command lacks $argument${value:+ $value}: $entry" ;; esac
  done <<<"$arguments"
  help_examples+=$'\n'$("$teams" "$command" --help | sed -n 's/^  \(zelvano-teams .*\)/\1/p')
  echo "$command: in NAME and SYNOPSIS, and an entry for each of its $(wc -l <<<"$arguments") arguments and options"
done
examples=$(command_lines <<<"$shown" | grep '^zelvano-teams ')
[ "$(wc -l <<<"$examples")" -ge "$(wc -l <<<"$commands")" ] || fail "too few examples in the page: $examples"
while read -r example; do
  grep -qxF -- "$example" <<<"$help_examples" || fail "the page's example is none of the help's: $example"
done <<<"$examples"
echo "zelvano-teams.1: its $(wc -l <<<"$examples") examples, joined where broken, are the help's"

if [ -n "$editor" ]; then
  page=$pages/zelvano_editor.1
  check_width_and_groff "$page"
  options=$(section OPTIONS < <(render "$page"))
  while read -r names; do
    has_entry "$options" "$names" "" || fail "zelvano_editor.1 has no entry '$names' with its description under it"
  done < <("$editor" --help | sed -n '/^Options:/,/^$/p' | awk 'NR > 1 && NF { sub(/^  /, ""); sub(/   .*/, ""); print }')
  help_examples=$("$editor" --help | sed -n 's/^  \(cp .*\|zelvano_editor .*\)/\1/p')
  examples=$(render "$page" | command_lines)
  [ -n "$examples" ] || fail "zelvano_editor.1 has no example"
  while read -r example; do
    grep -qxF -- "$example" <<<"$help_examples" || fail "the editor page's example is not the help's: $example"
  done <<<"$examples"
  echo "zelvano_editor.1: an entry for each option of its --help, and the help's example"
fi

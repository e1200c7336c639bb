#!/bin/sh
# man-page.sh PROGRAM DESCRIPTION OUTPUT
# Writes PROGRAM's manual page from its own --help and --version with help2man, so that the
# page cannot drift from the program; a program with subcommands gets a COMMANDS section
# holding each subcommand's --help.
set -eu
program=$1
description=$2
output=$3
include=$(mktemp)
trap 'rm -f "$include"' EXIT INT TERM

commands=$("$program" --help | awk '/^Subcommands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }')
set --
if [ -n "$commands" ]; then
    set -- --include="$include"
    echo "[COMMANDS]" >"$include"
    for command in $commands; do
        printf '.SS %s\n.nf\n' "$command"
        "$program" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
        printf '.fi\n'
    done >>"$include"
fi
help2man --no-info --no-discard-stderr --name="$description" "$@" --output="$output" "$program"

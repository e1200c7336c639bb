#!/bin/sh
# bash-completion.sh PROGRAM OUTPUT
# Writes a bash completion for PROGRAM's subcommands, theirs in turn and their options, read
# from its own --help, so that it cannot drift from the program.
set -eu
program=$1
output=$2
name=$(basename "$program")
options_of() {
    "$program" "$@" --help | awk '/^Options:/ { listed = 1; next } /^[A-Z]/ { listed = 0 }
        listed && /^  -/ { split($1, names, ","); for (i in names) printf "%s ", names[i] }'
}
subcommands_of() {
    "$program" "$@" --help | awk '/^Subcommands:/ { listed = 1; next } /^[A-Z]/ { listed = 0 }
        listed && /^  [a-z]/ { print $1 }'
}
commands=$(subcommands_of)
{
    echo "# bash completion for $name, made from its --help"
    echo "_${name%%-*}_cli() {"
    echo '    local current=${COMP_WORDS[COMP_CWORD]} command="" sub="" word'
    echo '    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do'
    echo '        case $word in -*) ;; *) if [ -z "$command" ]; then command=$word'
    echo '                                 elif [ -z "$sub" ]; then sub=$word; fi ;; esac'
    echo '    done'
    echo '    local words subs=""'
    echo '    case "$command $sub" in'
    for command in $commands; do
        subs=$(subcommands_of "$command")
        for sub in $subs; do
            echo "        '$command $sub') words=\"$(options_of "$command" "$sub")\" ;;"
        done
        echo "        '$command '*) words=\"$(options_of "$command")\"; subs=\"$(echo $subs)\" ;;"
    done
    echo "        *) words=\"$(echo $commands) $(options_of)\" ;;"
    echo '    esac'
    echo '    case $current in'
    echo '        -*) COMPREPLY=($(compgen -W "$words" -- "$current")) ;;'
    echo '        *) if [ -z "$command" ]; then COMPREPLY=($(compgen -W "$words" -- "$current"))'
    echo '           elif [ -n "$subs" ] && [ -z "$sub" ]; then COMPREPLY=($(compgen -W "$subs" -- "$current"))'
    echo '           else COMPREPLY=($(compgen -f -- "$current")); fi ;;'
    echo '    esac'
    echo '}'
    echo "complete -o filenames -F _${name%%-*}_cli $name"
} >"$output"

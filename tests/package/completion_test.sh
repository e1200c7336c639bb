#!/bin/bash
# completion_test.sh COMPLETION: the bash completion offers subcommands, theirs in turn and
# their options, as a person pressing Tab sees them.
set -euo pipefail
source "$1"
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _trolvane_cli
    echo "${COMPREPLY[*]}"
}
expect() {
    local got
    got=$(complete_words "${@:2}")
    [ "$got" = "$1" ] || { echo "for '${*:2}': expected '$1', got '$got'"; exit 1; }
}
expect "settings" trolvane-cli sett
expect "get" trolvane-cli settings g
expect "export" trolvane-cli products ex
expect "--help" trolvane-cli settings get --he
expect "--check-prices" trolvane-cli cart --check-p

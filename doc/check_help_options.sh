#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that a program's --help and its manual page name the same long options (--word),
# each of which the program accepts.
#   check_help_options.sh <program> <page>
set -u
program=${1:?usage: check_help_options.sh <program> <page>}
page=${2:?}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

"$program" --help >"$tmp/help" || { echo "FAIL: $program --help failed"; exit 1; }
# Long options in the help text, and in the page's source (where a dash is written \-).
grep -o -- '--[a-z][a-z0-9-]*' "$tmp/help" | sort -u >"$tmp/help.options"
sed 's/\\-/-/g' "$page" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u >"$tmp/page.options"
status=0
if ! cmp -s "$tmp/help.options" "$tmp/page.options"; then
    echo "FAIL: --help and $(basename "$page") name different long options (< help, > page):"
    diff "$tmp/help.options" "$tmp/page.options"
    status=1
fi
[ -s "$tmp/help.options" ] || { echo "FAIL: $program --help names no long option"; status=1; }
# Each option the help names is known to the program: given with a value and --version after
# it, the program prints its version instead of refusing the option as unknown.
while read -r option; do
    if timeout 20 "$program" "$option" x --version </dev/null 2>&1 \
        | grep -q -i -e "unknown option '*-*${option#--}"; then
        echo "FAIL: $program refuses $option, which --help names"
        status=1
    fi
done <"$tmp/help.options"
[ $status -eq 0 ] && echo "$(wc -l <"$tmp/help.options") long options, the same in --help and the page"
exit $status

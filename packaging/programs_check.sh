#!/bin/bash
# SPDX-License-Identifier: MIT
# Checks that the programs an install puts in bin/ are exactly VESTREL_PROGRAMS
# (doc/HelpText.cmake), the one list that the package's strip loop and checks follow, and that
# each of them has its manual page installed, is provided by the installed AppStream metadata
# and is named, with its manual page, in the README's install section.
#
#   programs_check.sh <build folder> <README.md> <program>...
#
# Exits 0 when every check passes, 1 otherwise.
set -u
BUILD=${1:?usage: programs_check.sh <build folder> <README.md> <program>...}
README=${2:?}
shift 2
PROGRAMS=("$@")

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cmake --install "$BUILD" --prefix "$TMP/usr" >"$TMP/install.log" 2>&1 || {
    cat "$TMP/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
}

installed=$(ls "$TMP/usr/bin" | sort)
listed=$(printf '%s\n' "${PROGRAMS[@]}" | sort)
[ "$installed" = "$listed" ] \
    || fail "bin/ holds '$(echo $installed)', the list names '$(echo $listed)'"

metainfo=$(ls "$TMP"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || fail "no AppStream metadata is installed"
# The README's install section: from "## Install" up to the next section.
section=$(awk '/^## /{inside = ($0 ~ /^## Install/)} inside' "$README")
[ -n "$section" ] || fail "$README has no '## Install' section"

for program in "${PROGRAMS[@]}"; do
    [ -s "$TMP/usr/share/man/man1/$program.1.gz" ] || fail "$program(1) is not installed"
    [ -n "$metainfo" ] && ! grep -q "<binary>$program</binary>" "$metainfo" \
        && fail "the metadata does not provide $program"
    grep -q "\`$program\`" <<<"$section" || fail "the README's install section does not name \`$program\`"
    grep -q "\`$program(1)\`" <<<"$section" \
        || fail "the README's install section does not name the manual page \`$program(1)\`"
done
[ $status -eq 0 ] && echo "every program is listed: ${PROGRAMS[*]}"
exit $status

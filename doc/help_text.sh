#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes a program's --help text, as a C++ header, from its manual page: the page's NAME line,
# SYNOPSIS, OPTIONS, OUTPUT and EXIT STATUS, formatted by groff as plain text for 80 columns.
#   help_text.sh <page> <program> <identifier> <header>
# The header defines  inline constexpr std::string_view <identifier> = "...";
set -eu
page=${1:?usage: help_text.sh <page> <program> <identifier> <header>}
program=${2:?}
id=${3:?}
header=${4:?}
groff=${GROFF:-groff}

# The roff for the help: the page's lines before its first section (character fallbacks),
# the three sections under help headings, the NAME line's text after the usage.
roff=$(awk -v program="$program" '
    BEGIN { print ".nh"; print ".ad l"; print ".TH HELP 1" }
    /^\.SH/ {
        head = 1
        if (section == "SYNOPSIS" && description != "")
            printf ".PP\n%s.\n", description
        section = $0
        sub(/^\.SH +"?/, "", section)
        sub(/"$/, "", section)
        if (section == "SYNOPSIS") print ".SH Usage:"
        else if (section == "OPTIONS") print ".SH Options:"
        else if (section == "OUTPUT") print ".SH Output:"
        else if (section == "EXIT STATUS") print ".SH \"Exit status:\""
        next
    }
    !head { if ($0 !~ /^\.TH / && $0 !~ /^\.\\"/) print; next }
    section == "NAME" {
        if (match($0, / \\- /)) description = substr($0, RSTART + 4)
        next
    }
    section ~ /^(SYNOPSIS|OPTIONS|OUTPUT|EXIT STATUS)$/ { print }
    END { printf ".PP\nThe full manual: man %s\n", program }
' "$page")

# Plain UTF-8 text for a terminal: no bold or underlining, no hyphenation, left-aligned; the
# title line and the footer of a page are left out.
text=$(printf '%s\n' "$roff" | "$groff" -man -Tutf8 -P-cbou -rLL=80n -rIN=4n -rHY=0 -rcR=1 -ww 2>&1 >/dev/null)
[ -z "$text" ] || { echo "groff warns about the help text of $program: $text" >&2; exit 1; }
printf '%s\n' "$roff" | "$groff" -man -Tutf8 -P-cbou -rLL=80n -rIN=4n -rHY=0 -rcR=1 \
    | awk '
        NR == 1 { next }                      # title line
        /HELP\(1\) *$/ { next }               # footer
        /^$/ { blank = started; next }
        {
            if (blank) print ""
            blank = 0
            started = 1
            print
        }' >"$header.txt"

# The C++ string literal: backslashes and double quotes escaped, one source line a line.
{
    echo "// Generated from $(basename "$page") by doc/help_text.sh: edit the manual page."
    echo "#pragma once"
    echo "#include <string_view>"
    echo "inline constexpr std::string_view $id ="
    sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/^/    "/' -e 's/$/\\n"/' "$header.txt"
    echo "    ;"
} >"$header.new"
rm -f "$header.txt"
if cmp -s "$header.new" "$header"; then
    rm -f "$header.new"
else
    mv "$header.new" "$header"
fi

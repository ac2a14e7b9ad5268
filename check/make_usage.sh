#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes vestrel-check's --help text from its manual page: the lines between the page's
# "usage-begin" and "usage-end" comments (a no-fill block), with the roff escapes \- and \e
# undone, as a C++ raw string literal.
#   make_usage.sh <page.1.in> <out.usage>
set -eu
page=${1:?usage: make_usage.sh <page.1.in> <out.usage>}
out=${2:?usage: make_usage.sh <page.1.in> <out.usage>}
{
    printf 'R"vestrel-usage('
    sed -n '/^\.\\" usage-begin/,/^\.\\" usage-end/p' "$page" | sed -e '1d' -e '$d' \
        -e '/^\.nf$/d' -e '/^\.fi$/d' -e 's/\\-/-/g' -e 's/\\e/\\/g'
    printf ')vestrel-usage"\n'
} > "$out.tmp"
mv "$out.tmp" "$out"

#!/bin/sh
# SPDX-License-Identifier: MIT
# No two units of the sources include each other, directly or around a longer circle. A unit is
# a header with its sources (X.h, X.cpp, XPosix.cpp, XWindows.cpp); an edge runs from each
# header named by #include "..." to the unit that includes it, and tsort names any circle.
#   include_circles.sh <source folder>
set -u
cd "${1:?usage: include_circles.sh <source folder>}" || exit 1
find . -path './build*' -prune -o -path ./.git -prune -o \( -name '*.h' -o -name '*.cpp' \) -print \
    | sed 's|^\./||' | xargs grep -H '^#include "' \
    | awk -F'"' '{
        f = $1; sub(/:.*/, "", f); inc = $2
        if (inc !~ /\.h$/) next
        if (inc !~ /\//) { d = f; sub(/\/[^\/]*$/, "", d); inc = d "/" inc }
        sub(/\.h$/, "", inc)
        u = f; sub(/\.(h|cpp)$/, "", u); sub(/(Posix|Windows)$/, "", u)
        if (u != inc) print inc, u
    }' \
    | tsort >/dev/null 2>"${TMPDIR:-/tmp}/include_circles.$$" || {
    cat "${TMPDIR:-/tmp}/include_circles.$$"
    rm -f "${TMPDIR:-/tmp}/include_circles.$$"
    echo "FAIL: the units above include each other"
    exit 1
}
rm -f "${TMPDIR:-/tmp}/include_circles.$$"
echo "no include circle"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the root's .clang-tidy (and a folder's own, where it has one) over every
# source a tree compiles, the window's and the tests' included, with that tree's flags
# (compile_commands.json); exits 1 when it finds anything. The sources come from:
#  - LINUX_BUILD: every source of the Linux build (the test tree, built: the tests include what
#    moc generates there);
#  - WINDOWS_CLI_BUILD (optional): the Windows-only sources of the Qt-free code (…Windows.cpp),
#    with MinGW's headers;
#  - ASAN_BUILD (optional): the fuzz targets, built only by clang;
#  - WINDOWS_BUILD (optional): the Windows-only sources of the window (platform/…Windows.cpp),
#    with the flags of the Windows window tree and its Qt for MinGW.
# Without WINDOWS_BUILD these are named as not checked.
#   tidy_check.sh <source folder> <LINUX_BUILD> [WINDOWS_CLI_BUILD [ASAN_BUILD [WINDOWS_BUILD]]]
# CLANG_TIDY names the program (clang-tidy), JOBS the files checked at a time (all processors).
set -u
SRC=$(cd "${1:?usage: tidy_check.sh <source folder> <LINUX_BUILD> [WINDOWS_CLI_BUILD [ASAN_BUILD [WINDOWS_BUILD]]]}" && pwd) || exit 1
LINUX=${2:?}
WINCLI=${3:-}
ASAN=${4:-}
WIN=${5:-}
TIDY=${CLANG_TIDY:-clang-tidy}
JOBS=${JOBS:-$(nproc)}
cd "$SRC" || exit 1
[ -f "$LINUX/compile_commands.json" ] || { echo "FAIL: no $LINUX/compile_commands.json"; exit 1; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

# The sources of the project in a compile_commands.json, relative to SRC: not the build
# trees' generated ones, nor the file that only makes the precompiled header.
sources() {
    grep -o '"file": "[^"]*"' "$1/compile_commands.json" | sed 's/^"file": "//; s/"$//' \
        | sed "s|^$SRC/||" | grep -v '^/' | grep -v '^build' | grep '\.cpp$' \
        | grep -v '^platform/pch\.cpp$' | sort -u
}
# A tree's flags without GCC's precompiled headers, which clang cannot read; every source
# includes what it uses, so it compiles as well without them.
flags() {
    mkdir -p "$tmp/$2"
    sed -E 's/ -include [^ ]*cmake_pch\.hxx//g; s/ -Winvalid-pch//g' "$1/compile_commands.json" \
        >"$tmp/$2/compile_commands.json"
}
status=0
run() { # run NAME FILES-LIST EXTRA-ARGS...
    db=$1 list=$2
    shift 2
    [ -s "$list" ] || return 0
    echo "clang-tidy: $(wc -l <"$list") sources of $db"
    xargs -P "$JOBS" -n 2 "$TIDY" -p "$tmp/$db" --quiet "$@" <"$list" 2>"$tmp/$db.err" || status=1
}

flags "$LINUX" linux
sources "$LINUX" >"$tmp/linux.list"
run linux "$tmp/linux.list"

# run_mingw NAME TREE: the sources of a MinGW tree that no tree before has checked, with
# MinGW's C++ and C headers for clang's own MinGW target (GCC's builtin headers are its own,
# not clang's).
run_mingw() {
    name=$1 tree=$2
    flags "$tree" "$name"
    sources "$tree" | comm -23 - "$tmp/checked.list" >"$tmp/$name.list"
    gxx=$(grep -o '"command": "[^ "]*g++[^ "]*' "$tree/compile_commands.json" | head -n 1 \
        | sed 's/^"command": "//')
    set --
    for dir in $("$gxx" -E -x c++ -v - </dev/null 2>&1 \
        | sed -n '/^#include <\.\.\.> search starts here/,/^End of search/p' | grep '^ /' \
        | grep -v '/include$' | grep -v '/include-fixed$'); do
        set -- "$@" "--extra-arg=-isystem$dir"
    done
    sysroot=$(dirname "$(dirname "$gxx")")/$(basename "$gxx" | sed 's/-g++.*//')/include
    run "$name" "$tmp/$name.list" "$@" "--extra-arg=-isystem$sysroot" \
        --extra-arg=--target=x86_64-w64-mingw32
    sort -u "$tmp/checked.list" "$tmp/$name.list" -o "$tmp/checked.list"
}
cp "$tmp/linux.list" "$tmp/checked.list"

if [ -n "$WINCLI" ] && [ -f "$WINCLI/compile_commands.json" ]; then
    run_mingw wincli "$WINCLI"
else
    echo "clang-tidy: no Windows command-line tree given: core/…Windows.cpp and check/…Windows.cpp not checked"
fi
if [ -n "$WIN" ] && [ -f "$WIN/compile_commands.json" ]; then
    run_mingw win "$WIN"
fi

if [ -n "$ASAN" ] && [ -f "$ASAN/compile_commands.json" ]; then
    flags "$ASAN" asan
    sources "$ASAN" | grep '^fuzz/' >"$tmp/asan.list"
    run asan "$tmp/asan.list"
else
    echo "clang-tidy: no sanitizer tree given: fuzz/ not checked"
fi

# What no tree here compiles.
cat "$tmp"/*.list | sort -u >"$tmp/all.list"
find . -path './build*' -prune -o -path ./.git -prune -o -name '*.cpp' -print | sed 's|^\./||' \
    | grep -v '^platform/pch\.cpp$' | sort | comm -23 - "$tmp/all.list" \
    | sed 's/^/clang-tidy: not checked (no tree given builds it): /'

if [ "$status" != 0 ]; then
    cat "$tmp"/*.err | grep -v '^[0-9]* warnings\? \(and [0-9]* errors\? \)\?generated\.$' \
        | grep -v '^Suppressed [0-9]* warnings' | grep -v 'Use -header-filter=' >&2
    echo "FAIL: clang-tidy finds the above"
    exit 1
fi
echo "clang-tidy finds nothing"

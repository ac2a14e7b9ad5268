#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that every C++ source of the tree is as the root's .clang-format lays it out: prints
# each difference and exits 1 when there is one.
#   format_check.sh <source folder> [clang-format]
# In a git checkout the files are those git knows (tracked and new, not ignored); otherwise every
# .cpp and .h outside the build folders.
set -u
cd "${1:?usage: format_check.sh <source folder> [clang-format]}" || exit 1
FORMAT=${2:-clang-format}
list() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
    else
        find . \( -name 'build*' -o -name '.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print
    fi
}
list | xargs "$FORMAT" --dry-run -Werror || {
    echo "FAIL: run clang-format -i on the files above"
    exit 1
}
echo "$(list | wc -l) files are formatted"

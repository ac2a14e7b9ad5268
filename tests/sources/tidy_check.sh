#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the root's .clang-tidy over the Qt-free code (locator/, core/, edi/, qrb/,
# check/, umEdit/RadixText.cpp), with the flags of the build folder's compile_commands.json:
# exits 1 at the first finding of any file.
#   tidy_check.sh <source folder> <build folder> [clang-tidy]
set -u
SRC=${1:?usage: tidy_check.sh <source folder> <build folder> [clang-tidy]}
BUILD=${2:?}
TIDY=${3:-clang-tidy}
[ -f "$BUILD/compile_commands.json" ] || { echo "FAIL: no $BUILD/compile_commands.json"; exit 1; }
cd "$SRC" || exit 1
ls locator/*.cpp core/*.cpp edi/*.cpp qrb/*.cpp check/*.cpp umEdit/RadixText.cpp \
    | xargs -P "$(nproc)" -n 4 "$TIDY" -p "$BUILD" --quiet || {
    echo "FAIL: clang-tidy finds the above"
    exit 1
}
echo "clang-tidy finds nothing"

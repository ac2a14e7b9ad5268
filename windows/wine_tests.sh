#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the Windows command-line programs' tests under wine: the table that compares
# vestrel-qrb.exe and vestrel-check.exe with the Linux programs byte for byte
# (tests/windows/wine_compare.py) and the settings file's table (settings_table.exe).
#
#   windows/wine_tests.sh LINUX_BIN WINDOWS_BUILD
#
# A wine prefix is made once per run in WINDOWS_BUILD/wine, and one wineserver is kept running
# for the whole run (a program then starts in a fraction of a second instead of seconds); it is
# stopped at the end.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
linux_bin=$(cd "$1" && pwd)
win_build=$(cd "$2" && pwd)

export WINEPREFIX="$win_build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no offer to install Mono or Gecko
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "Making a wine prefix in $WINEPREFIX"
start=$(date +%s)
wineboot -i </dev/null >/dev/null 2>&1
# The server that wineboot started ends a few seconds later; then one that stays is started.
wineserver -w
wineserver -p
# Wine's own background programs start with the first program; they must not hold on to the
# pipes of the programs under test, so they start here, on /dev/null.
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "wine prefix ready in $(( $(date +%s) - start )) s"

status=0
python3 "$here/../tests/windows/wine_compare.py" "$linux_bin" "$win_build/bin" "$here/.." || status=1
mkdir -p "$win_build/settings-table"
wine "$win_build/tests/settings_table.exe" "$(winepath -w "$win_build/settings-table")" || status=1
exit $status

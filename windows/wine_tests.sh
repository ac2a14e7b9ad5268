#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the Windows command-line programs' tests under wine: the table that compares
# vestrel-qrb.exe and vestrel-check.exe with the Linux programs byte for byte
# (tests/windows/wine_compare.py) and the settings file's table (settings_table.exe).
#
#   windows/wine_tests.sh LINUX_BIN WINDOWS_BUILD
#
# A wine prefix is made once per run in WINDOWS_BUILD/wine, with one wineserver kept running
# (windows/wine_prefix.sh).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
linux_bin=$(cd "$1" && pwd)
win_build=$(cd "$2" && pwd)

WINEPREFIX="$win_build/wine"
. "$here/wine_prefix.sh"

status=0
python3 "$here/../tests/windows/wine_compare.py" "$linux_bin" "$win_build/bin" "$here/.." || status=1
mkdir -p "$win_build/settings-table"
wine "$win_build/tests/settings_table.exe" "$(winepath -w "$win_build/settings-table")" || status=1
exit $status

#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows command-line programs under wine against the Linux ones, side by side on the same
# input: vestrel-qrb on LOCATORS generated locators (1,000,000) through standard input, and
# vestrel-check on bench_check's generated contest (LOGS x RECORDS, 1,000 x 1,000) with every
# report written. Prints the best of three wall times of each and the ratio; the target is at
# most 1.5 times the Linux time (exit status 2 when missed). Run by hand, not a test:
#
#   bench/bench_windows.sh [LINUX_BUILD [WINDOWS_CLI_BUILD [LOCATORS [LOGS RECORDS]]]]
#
# (make windows-cli builds WINDOWS_CLI_BUILD, build-wincli; the Linux build needs bench_check.)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "${1:-build}" && pwd)
win=$(cd "${2:-build-wincli}" && pwd)
count=${3:-1000000}
logs=${4:-1000}
records=${5:-1000}
tmp=$(mktemp -d)
WINEPREFIX="$tmp/wine"
. "$here/../windows/wine_prefix.sh" >/dev/null
trap 'wineserver -k 2>/dev/null; rm -rf "$tmp"' EXIT

python3 - "$count" >"$tmp/locators.txt" <<'PY'
import random, sys
random.seed(1)
out = []
for _ in range(int(sys.argv[1])):
    out.append(chr(65 + random.randrange(18)) + chr(65 + random.randrange(18))
               + str(random.randrange(10)) + str(random.randrange(10))
               + chr(65 + random.randrange(24)) + chr(65 + random.randrange(24)) + "\n")
sys.stdout.write("".join(out))
PY

best() { # COMMAND...: the best of three wall times in seconds
    local best= t
    for _ in 1 2 3; do
        local start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        t=$(awk "BEGIN { print $(date +%s.%N) - $start }")
        if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; fi
    done
    echo "$best"
}
qrb_linux() { "$linux/bin/vestrel-qrb" --own JO62QM --ppk 2 --azimuth <"$tmp/locators.txt"; }
qrb_wine() { wine "$win/bin/vestrel-qrb.exe" --own JO62QM --ppk 2 --azimuth <"$tmp/locators.txt"; }

keep=$(BENCH_CHECK_KEEP=1 "$linux/bin/bench_check" "$logs" "$records" | sed -n 's/^logs kept in //p')
[ -n "$keep" ] || { echo "bench_check wrote no logs" >&2; exit 1; }
cd "$tmp"
check_linux() { rm -rf out-linux; "$linux/bin/vestrel-check" --out out-linux "$keep"; }
check_wine() { rm -rf out-wine; wine "$win/bin/vestrel-check.exe" --out out-wine "$keep"; }
# The same without --out: reading, pairing and the results only, no report files.
results_linux() { "$linux/bin/vestrel-check" "$keep"; }
results_wine() { wine "$win/bin/vestrel-check.exe" "$keep"; }

status=0
report() { # WHAT LINUX-SECONDS WINE-SECONDS
    local ratio=$(awk "BEGIN { printf \"%.2f\", $3 / $2 }")
    local verdict=met
    awk "BEGIN { exit !($ratio > 1.5) }" && { verdict=MISSED; status=2; }
    printf '%-40s Linux %6.2f s, wine %6.2f s: %s times (target 1.5: %s)\n' "$1" "$2" "$3" \
        "$ratio" "$verdict"
}
report "vestrel-qrb, $count locators" "$(best qrb_linux)" "$(best qrb_wine)"
report "vestrel-check, $logs x $records records" "$(best check_linux)" "$(best check_wine)"
report "  the same without --out" "$(best results_linux)" "$(best results_wine)"
rm -rf "$(dirname "$keep")"
exit $status

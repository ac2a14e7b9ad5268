#!/bin/bash
# SPDX-License-Identifier: MIT
# How soon the user's keyboard group (Russian, in a ru,us layout) is back in another program
# after the focus leaves Vestrel, on a bare virtual X server; a key typed before then would
# still arrive in US English. Run by hand:
#
#   bench/bench_keyboard_release.sh build/bin/vestrel [ROUNDS]
#
# Needs xvfb, x11-xkb-utils, x11-utils and xdotool (make test installs them).
set -u
VESTREL=$(realpath "${1:?usage: bench_keyboard_release.sh <vestrel binary> [rounds]}")
ROUNDS=${2:-20}
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d /tmp/vestrel-bench.XXXXXX)
XVFB_PID= VESTREL_PID= OTHER_PID=
cleanup() {
    local pid
    for pid in $VESTREL_PID $OTHER_PID; do kill "$pid" 2>/dev/null; done
    sleep 0.2
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT

# -noreset: the layouts set below must survive the moments without a client.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$TMP/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$TMP/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$TMP/display")
setxkbmap -layout ru,us || exit 1
/usr/bin/python3 "$HERE/../tests/e2e/xkb_tool.py" lock 0
xmessage -title other "another program" >/dev/null 2>&1 &
OTHER_PID=$!
mkdir "$TMP/work" && printf 'JO62QM\r\n2\r\n8\r\n20\r\n' >"$TMP/work/Vestrel.ini"
(cd "$TMP/work" && exec env QT_QPA_PLATFORM=xcb "$VESTREL" >/dev/null 2>&1) &
VESTREL_PID=$!
main= other=
for _ in $(seq 100); do
    main=$(xdotool search --all --onlyvisible --pid "$VESTREL_PID" --name Vestrel 2>/dev/null | head -n 1)
    other=$(xdotool search --onlyvisible --name '^other$' 2>/dev/null | head -n 1)
    [ -n "$main" ] && [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$main" ] && [ -n "$other" ] || { echo "no windows to measure"; exit 1; }
/usr/bin/python3 "$HERE/keyboard_release.py" "$main" "$other" "$ROUNDS"

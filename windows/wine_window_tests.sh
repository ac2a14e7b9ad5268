#!/bin/bash
# SPDX-License-Identifier: MIT
# The window of the Windows edition under wine, on a virtual X server (Xvfb) with the openbox
# window manager:
#   1. the window's own Qt tests of the Windows build (ctest in WIN_BUILD; wine runs each);
#   2. vestrel.exe from the zip, unpacked into a fresh folder, driven with xdotool as a user
#      would: first start (four prompts, the bytes of Vestrel.ini), typed correspondents whose
#      distance, copied from the QRB box through the clipboard, must be what the Linux
#      vestrel-qrb in LINUX_BIN gives for the same Vestrel.ini, the About window and back, and
#      a second start that reads the file; screenshots of each state are kept in
#      WIN_BUILD/wine-shots.
#
#   windows/wine_window_tests.sh WIN_BUILD QT_PREFIX LINUX_BIN
#
# Exits 0 when all passes, 1 otherwise. Leaves no process behind.
set -u
here=$(cd "$(dirname "$0")" && pwd)
win_build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
linux_bin=$(cd "$3" && pwd)
shots=$win_build/wine-shots
rm -rf "$shots" && mkdir -p "$shots"

WINEPREFIX="$win_build/wine"
. "$here/wine_prefix.sh"
tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wineserver -k 2>/dev/null
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

status=0
fail() { echo "FAIL: $*"; import -window root "$shots/failed.png" 2>/dev/null; status=1; }

echo "== the window's Qt tests under wine"
# Qt's DLLs and the MinGW runtime DLLs they need (the zip carries both beside the program).
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
threads=$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
export WINEPATH="$(winepath -w "$qt/bin");$(winepath -w "$runtime");$(winepath -w "$threads")"
export QT_PLUGIN_PATH="$(winepath -w "$qt/plugins")"
(cd "$win_build" && ctest --output-on-failure --timeout 300) || status=1
unset QT_PLUGIN_PATH WINEPATH

echo "== vestrel.exe from the zip"
zip=$(ls "$win_build"/vestrel-*-win64.zip)
mkdir -p "$tmp/unpacked" "$tmp/work"
(cd "$tmp/unpacked" && cmake -E tar xf "$zip")
exe=$(ls "$tmp"/unpacked/*/vestrel.exe)

wait_window() { # NAME-REGEX: the id of the visible window of that name
    local w
    for _ in $(seq 150); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.2
    done
    return 1
}

start() {
    (cd "$tmp/work" && exec wine "$exe" </dev/null >"$tmp/out" 2>&1) &
    vestrel_pid=$!
}

start
main=$(wait_window '^Vestrel from Dornap v') || fail "no main window"
prompt=$(wait_window '^WW-Locator$') || fail "no locator prompt on first start"
xdotool windowactivate --sync "$prompt" 2>/dev/null
xdotool type --delay 60 ko85ur
xdotool key Return
for band in 144 432 1296; do
    prompt=$(wait_window "^$band MHz\$") || fail "no $band MHz prompt"
    [ -e "$tmp/work/Vestrel.ini" ] && fail "Vestrel.ini written before the fourth answer"
    xdotool windowactivate --sync "$prompt" 2>/dev/null
    xdotool key Return
done
for _ in $(seq 50); do [ -s "$tmp/work/Vestrel.ini" ] && break; sleep 0.2; done
printf 'KO85UR\r\n2\r\n8\r\n20\r\n' >"$tmp/expected.ini"
cmp -s "$tmp/expected.ini" "$tmp/work/Vestrel.ini" \
    || fail "Vestrel.ini is: $(od -c "$tmp/work/Vestrel.ini" 2>/dev/null | head -n 3)"
sleep 1
import -window root "$shots/1-first-start.png"

# The QRB box's text, as a user copies it: the pointer drawn across the box, then Ctrl+C; the
# clipboard is read over X, where wine offers it.
copy_qrb() {
    xdotool mousemove --window "$main" 266 158 mousedown 1 mousemove --window "$main" 300 158 \
        mousemove --window "$main" 359 158 mouseup 1
    sleep 0.3
    xdotool key ctrl+c
    sleep 0.5
    xclip -o -selection clipboard 2>/dev/null
}
xdotool windowactivate --sync "$main" 2>/dev/null
for locator in kn29ab rr99xx aa00aa io91wm jo62qm; do
    xdotool type --delay 60 "$locator"
    xdotool key Return
    sleep 0.5
    shown=$(copy_qrb)
    expected=$("$linux_bin/vestrel-qrb" --ini "$tmp/work/Vestrel.ini" "$locator" | cut -f 4)
    if [ "$shown" = "$expected" ]; then
        echo "$locator: QRB $shown km, as the Linux vestrel-qrb says"
    else
        fail "$locator: the QRB box shows '$shown', the Linux vestrel-qrb says '$expected'"
    fi
    # The entry box has the keyboard again for the next locator.
    xdotool mousemove --window "$main" 360 30 click 1
done
sleep 1
import -window root "$shots/2-correspondent.png"

xdotool key F1
about=$(wait_window '^Автора!$') || fail "F1 opened no About window"
sleep 1
import -window root "$shots/3-about.png"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Автора!$' >/dev/null 2>&1 || break
    sleep 0.2
done
xdotool search --onlyvisible --name '^Автора!$' >/dev/null 2>&1 && fail "Back left the About window open"
sleep 1
import -window root "$shots/4-back.png"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$vestrel_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$vestrel_pid" 2>/dev/null && fail "Ctrl+Q did not close Vestrel"

echo "== second start reads Vestrel.ini: no prompt"
start
main=$(wait_window '^Vestrel from Dornap v') || fail "no main window on the second start"
sleep 2
xdotool search --onlyvisible --name '^WW-Locator$' >/dev/null 2>&1 && fail "prompted again"
import -window root "$shots/5-second-start.png"
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$vestrel_pid" 2>/dev/null || break; sleep 0.2; done

echo "screenshots in $shots"
[ $status -eq 0 ] && echo "the window under wine: all passed"
exit $status

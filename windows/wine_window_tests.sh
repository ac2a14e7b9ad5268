#!/bin/bash
# SPDX-License-Identifier: MIT
# The window of the Windows edition under wine, on a virtual X server (Xvfb) with the openbox
# window manager:
#   1. the window's own Qt tests of the Windows build (ctest in WIN_BUILD; wine runs each);
#   2. vestrel.exe from the zip, unpacked into a fresh folder, driven with xdotool as a user
#      would: first start (four prompts, the bytes of Vestrel.ini), typed correspondents whose
#      distance, copied from the QRB box through the clipboard, must be what the Linux
#      vestrel-qrb in LINUX_BIN gives for the same Vestrel.ini, the About window and back, and
#      a second start that reads the file;
#   3. the installer, silently into a fresh prefix made under a Russian locale: the files, the
#      Start menu entries and the uninstaller's entry; the Start menu entry's target started
#      with the Russian X group locked, its first-start prompts answered with the keys
#      k o 8 5 u r (the settings file in %APPDATA%\vestrel must read KO85UR) and a correspondent
#      typed the same way, Ctrl+Q, then the uninstaller, after which only the settings remain.
# Screenshots of each state are kept in WIN_BUILD/wine-shots.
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
# A double click starts vestrel.exe in its own folder: no settings of anyone's may wait there.
[ -e "$(dirname "$exe")/Vestrel.ini" ] && fail "the zip has a Vestrel.ini beside vestrel.exe"
# Explorer shows each program's own icon and its version: the resources are there (icoutils).
for program in vestrel vestrel-qrb vestrel-check; do
    resources=$(wrestool -l "$(dirname "$exe")/$program.exe" 2>&1)
    grep -q 'type=group_icon' <<<"$resources" || fail "$program.exe has no icon"
    version=$(wrestool -x --raw --type=16 "$(dirname "$exe")/$program.exe" 2>/dev/null \
        | strings -el -n 3 | grep -A1 -x ProductVersion | tail -n 1)
    [ "$version" = "$(sed -n 's/.*VESTREL_VERSION "\(.*\)"/\1/p' "$win_build/generated/VestrelVersion.h")" ] \
        || fail "$program.exe has no version resource naming the version (it says '$version')"
done
# The Windows user's README in CR LF, every line.
readme=$(dirname "$exe")/README.txt
[ -s "$readme" ] && [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] \
    || fail "README.txt is missing or not in CR LF"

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
# A window of fixed size, as on Linux: the window manager offers neither a resize nor maximise.
actions=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
case $actions in
*MAXIMIZE* | *RESIZE*) fail "the main window may be resized or maximised: $actions" ;;
esac
xprop -id "$main" WM_NORMAL_HINTS | grep -q 'maximum size: 478 by 226' \
    || fail "the main window has no fixed size: $(xprop -id "$main" WM_NORMAL_HINTS)"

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

echo "== the installer: a silent install into a fresh prefix made under a Russian locale"
# The X server's Russian group locked, as a Russian user types: the letters come as Cyrillic,
# and the prompts and the entry box must read them by their keys' places.
wineserver -k 2>/dev/null
WINE_LOCALE=ru_RU.UTF-8
WINEPREFIX="$win_build/wine-ru/wine"
. "$here/wine_prefix.sh"
trap cleanup EXIT
# Every program of the prefix runs under its locale (not the shell, which may not have it).
ruwine() { env LANG=$WINE_LOCALE LC_ALL=$WINE_LOCALE wine "$@"; }
users=$WINEPREFIX/drive_c/users/$(whoami)
# What the user's folders hold before (wine's temporary files aside), to compare after the
# uninstall: only the settings may remain.
user_files() { (cd "$users" && find . -name Temp -prune -o -print | sort); }
user_files >"$tmp/before"
setup=$(ls "$win_build"/vestrel-*-win64-setup.exe)
ruwine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed (status $?)"
installed=$users/AppData/Local/Programs/Vestrel
for f in vestrel.exe vestrel-qrb.exe vestrel-check.exe Qt6Core.dll platforms/qwindows.dll \
    styles/qwindowsvistastyle.dll README.txt uninstall.exe examples/Vestrel.ini; do
    [ -f "$installed/$f" ] || fail "the install has no $f in $installed"
done
[ -e "$installed/Vestrel.ini" ] && fail "the install put a Vestrel.ini beside the programs"
lnk=$(find "$users" -name Vestrel.lnk -path '*Programs/Vestrel/*' | head -n 1)
[ -n "$lnk" ] || fail "no Start menu entry Vestrel.lnk"
{ read -r target; read -r arguments; read -r folder; } < <(python3 "$here/../tests/windows/lnk_target.py" "$lnk")
echo "Start menu entry: $target $arguments (in $folder)"
[ "$arguments" = "--xdg" ] || fail "the Start menu entry starts '$target $arguments', expected --xdg"
prompt_lnk="$(dirname "$lnk")/Vestrel command prompt.lnk"
[ -f "$prompt_lnk" ] || fail "no Start menu entry for the command prompt"
prompt_args=$(python3 "$here/../tests/windows/lnk_target.py" "$prompt_lnk" | sed -n 2p)
echo "command prompt entry: cmd $prompt_args"
case $prompt_args in
*"PATH=${target%\\*};"*) ;;
*) fail "the command prompt does not put ${target%\\*} on its PATH: $prompt_args" ;;
esac
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel'
quiet=$(ruwine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' \
    | sed -n 's/.*QuietUninstallString *REG_SZ *//p')
[ -n "$quiet" ] || fail "no uninstaller entry in Apps & features ($key)"

setxkbmap -layout ru,us || fail "setxkbmap failed"
python3 "$here/../tests/e2e/xkb_tool.py" lock 0 || fail "could not lock the Russian group"
# Raw keycodes of a pc105 keyboard (evdev): the locked group decides the symbols.
declare -A keycode=([k]=45 [o]=32 [8]=17 [5]=14 [u]=30 [r]=27 [j]=44 [6]=15 [2]=11 [q]=24
    [m]=58 [Return]=36)
raw_keys() {
    local codes=() k
    for k in "$@"; do codes+=("${keycode[$k]}"); done
    python3 "$here/../tests/e2e/xkb_tool.py" keys "${codes[@]}" || fail "XTest key events failed"
}
settings=$users/AppData/Roaming/vestrel/Vestrel.ini
exe=$(winepath -u "$target")
(cd "$(winepath -u "$folder")" && exec env LANG=$WINE_LOCALE LC_ALL=$WINE_LOCALE wine "$exe" $arguments </dev/null >"$tmp/out" 2>&1) &
vestrel_pid=$!
main=$(wait_window '^Vestrel from Dornap v') || fail "the Start menu entry started no main window"
prompt=$(wait_window '^WW-Locator$') || fail "no locator prompt on the first start after the install"
xdotool windowactivate --sync "$prompt" 2>/dev/null
sleep 0.5
raw_keys k o 8 5 u r
sleep 0.5
import -window root "$shots/6-installed-locator-prompt.png"
raw_keys Return
for band in 144 432 1296; do
    prompt=$(wait_window "^$band MHz\$") || fail "no $band MHz prompt after the install"
    xdotool windowactivate --sync "$prompt" 2>/dev/null
    raw_keys Return
done
for _ in $(seq 50); do [ -s "$settings" ] && break; sleep 0.2; done
cmp -s "$tmp/expected.ini" "$settings" \
    || fail "typed k o 8 5 u r in the Russian group, %APPDATA%\\vestrel\\Vestrel.ini is: $(od -c "$settings" 2>/dev/null | head -n 3)"
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.5
raw_keys j o 6 2 q m Return
sleep 0.5
shown=$(copy_qrb)
# With the decimal comma of the Russian regional settings.
expected=$("$linux_bin/vestrel-qrb" --ini "$settings" JO62QM | cut -f 4 | tr . ,)
if [ "$shown" = "$expected" ]; then
    echo "jo62qm typed in the Russian group: QRB $shown km, as the Linux vestrel-qrb says"
else
    fail "jo62qm typed in the Russian group: the QRB box shows '$shown', the Linux vestrel-qrb says '$expected'"
fi
sleep 0.5
import -window root "$shots/7-installed-correspondent.png"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$vestrel_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$vestrel_pid" 2>/dev/null && fail "Ctrl+Q did not close the installed Vestrel"
group=$(python3 "$here/../tests/e2e/xkb_tool.py" get)
[ "$group" = 0 ] || fail "the X keyboard group is $group after Vestrel closed, expected the user's Russian 0"

echo "== the uninstaller (Apps & features' quiet command): only the settings stay"
eval "set -- $(printf '%s' "$quiet" | sed 's/\\/\\\\/g')"
[ $# -ge 1 ] || set -- missing-uninstaller
uninstaller=$(winepath -u "$1")
shift
ruwine "$uninstaller" "$@" </dev/null >/dev/null 2>&1 || fail "the uninstaller failed (status $?)"
# It goes on from a copy of itself in the temporary folder, so that it can remove itself.
for _ in $(seq 100); do
    [ -e "$installed" ] || ruwine reg query "$key" >/dev/null 2>&1 || break
    sleep 0.2
done
sleep 1
user_files >"$tmp/after"
left=$(comm -13 "$tmp/before" "$tmp/after" | tr '\n' ' ')
gone=$(comm -23 "$tmp/before" "$tmp/after" | tr '\n' ' ')
[ "$left" = "./AppData/Roaming/vestrel ./AppData/Roaming/vestrel/Vestrel.ini " ] \
    || fail "after the uninstall the user's folders hold more than the settings: $left"
[ -z "$gone" ] || fail "the install and uninstall removed: $gone"
cmp -s "$tmp/expected.ini" "$settings" || fail "the uninstall changed the settings"
ruwine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left its entry in Apps & features"

echo "screenshots in $shots"
[ $status -eq 0 ] && echo "the window under wine: all passed"
exit $status

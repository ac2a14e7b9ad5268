#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the built Debian package with apt-get as a user would, checks the installed
# programs, menu entry, icon, metadata and manual pages, starts the window under Xvfb from a
# folder holding a settings file and checks a button picture is drawn, then removes the
# package and whatever its installation brought in, leaving the machine as it was (also when
# a check fails or the test is interrupted).
#
#   install_check.sh <package.deb> <version> <reverse-DNS id> <program>...
#
# The programs are the package's binaries (VESTREL_PROGRAMS, doc/HelpText.cmake).
#
# Needs root (apt-get); exits 77 (skipped) without it or when a vestrel package is installed
# already, 0 when every check passes, 1 otherwise.
set -u

DEB=$(realpath "${1:?usage: install_check.sh <package.deb> <version> <id> <program>...}")
VERSION=${2:?}
APP_ID=${3:?}
shift 3
PROGRAMS=("$@")
UPSTREAM=${VERSION%-*}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' vestrel 2>/dev/null | grep -q 'installed'; then
    echo "SKIP: a vestrel package is installed on this machine already; it is left alone"
    exit 77
fi
for tool in apt-get Xvfb xdotool xprop import convert desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (make deps-test installs it)"; exit 1; }
done

export DEBIAN_FRONTEND=noninteractive
TMP=$(mktemp -d)
XVFB_PID=
VESTREL_PID=
status=0

installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n' | awk '$1 ~ /^.i/ {print $2}' | sort
}
installed_packages >"$TMP/before.txt"

cleanup() {
    [ -n "$VESTREL_PID" ] && kill "$VESTREL_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    # The package and any dependency its installation pulled in go again.
    installed_packages >"$TMP/after.txt"
    local added
    added=$(comm -13 "$TMP/before.txt" "$TMP/after.txt" | tr '\n' ' ')
    if [ -n "$added" ]; then
        echo "removing: $added"
        # shellcheck disable=SC2086
        apt-get purge -y -q $added >"$TMP/purge.log" 2>&1 || {
            cat "$TMP/purge.log"
            echo "FAIL: could not remove $added"
            status=1
        }
    fi
    installed_packages >"$TMP/final.txt"
    if ! cmp -s "$TMP/before.txt" "$TMP/final.txt"; then
        echo "FAIL: the installed packages differ from before the test:"
        diff "$TMP/before.txt" "$TMP/final.txt"
        status=1
    fi
    [ -e /usr/bin/vestrel ] && { echo "FAIL: /usr/bin/vestrel is still there"; status=1; }
    rm -rf "$TMP"
    [ $status -eq 0 ] && echo "installed, checked and removed"
    exit $status
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    status=1
}

# Polls a command for at most $1 seconds.
wait_until() {
    local tries=$(($1 * 10))
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

echo "== install"
apt-get install -y -q --no-install-recommends "$DEB" >"$TMP/install.log" 2>&1 || {
    cat "$TMP/install.log"
    fail "apt-get could not install $DEB"
    exit 1
}
[ "$(dpkg-query -W -f='${Version}' vestrel)" = "$VERSION" ] || fail "installed version is not $VERSION"

echo "== vestrel-qrb"
WORK="$TMP/home"
mkdir -p "$WORK"
# The settings file as the window writes it: Windows-1251 lines ended by CR LF.
printf 'JO62QM\r\n2\r\n8\r\n20\r\n' >"$WORK/Vestrel.ini"
out=$(/usr/bin/vestrel-qrb --version) || fail "vestrel-qrb --version failed"
[ "$out" = "vestrel-qrb $UPSTREAM" ] || fail "vestrel-qrb --version says '$out'"
out=$(cd "$WORK" && LC_ALL=C.UTF-8 /usr/bin/vestrel-qrb --band 144 ko85ur) \
    || fail "vestrel-qrb with the settings file failed"
expected=$(printf 'KO85UR\t55 43 44 с.ш.\t37 42 30 в.д.\t1615.281\t3230')
[ "$out" = "$expected" ] || fail "vestrel-qrb --band 144 ko85ur says '$out', expected '$expected'"

out=$(/usr/bin/vestrel-check --version) || fail "vestrel-check --version failed"
[ "$out" = "vestrel-check $UPSTREAM" ] || fail "vestrel-check --version says '$out'"

echo "== every program in /usr/bin tells the version (no display needed)"
for program in "${PROGRAMS[@]}"; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version) \
        || fail "$program --version failed"
    [ "${out##* }" = "$UPSTREAM" ] || fail "$program --version says '$out'"
done

echo "== vestrel --version, --help (no display needed)"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vestrel --version) || fail "vestrel --version failed"
[ "$out" = "Vestrel $UPSTREAM" ] || fail "vestrel --version says '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vestrel --help | grep -q -- '--version' \
    || fail "vestrel --help does not list --version"

echo "== menu entry, icon, metadata, manual pages"
DESKTOP="/usr/share/applications/$APP_ID.desktop"
if [ -f "$DESKTOP" ]; then
    desktop-file-validate "$DESKTOP" || fail "the installed menu entry does not validate"
    EXEC=$(sed -n 's/^Exec=//p' "$DESKTOP")
    ICON=$(sed -n 's/^Icon=//p' "$DESKTOP")
    WMCLASS=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
    [ "$(PATH=/usr/bin:/bin command -v "${EXEC%% *}")" = /usr/bin/vestrel ] \
        || fail "the menu entry runs '$EXEC', which is not /usr/bin/vestrel"
    [ "$ICON" = "$APP_ID" ] || fail "the menu entry's icon is '$ICON', expected '$APP_ID'"
    [ -s "/usr/share/icons/hicolor/scalable/apps/$ICON.svg" ] || fail "no icon $ICON in hicolor"
else
    fail "no menu entry $DESKTOP"
    EXEC=vestrel
    WMCLASS=
fi
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" >"$TMP/as.log" 2>&1 \
    || { cat "$TMP/as.log"; fail "the installed metadata does not validate"; }
for page in "${PROGRAMS[@]}"; do
    [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] \
        || fail "man does not find $page(1)"
done

echo "== the window under Xvfb, started as the menu starts it: from /, the settings in ~/Vestrel.ini"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$TMP/display" \
    >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 10 test -s "$TMP/display" || { cat "$TMP/xvfb.log"; fail "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$TMP/display")
# A launcher may start it in / (where no file can be written: "File access denied." and an
# empty window, before the menu entry named the user's configuration folder). The
# ~/Vestrel.ini of an earlier release is carried over to ~/.config/vestrel/Vestrel.ini.
(cd / && exec env -u XDG_CONFIG_HOME PATH=/usr/bin:/bin HOME="$WORK" QT_QPA_PLATFORM=xcb \
    LC_ALL=C.UTF-8 $EXEC >"$TMP/vestrel.log" 2>&1) &
VESTREL_PID=$!
TITLE="Vestrel from Dornap v$UPSTREAM"
window() { xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window)" ]; }
if ! wait_until 15 has_window; then
    cat "$TMP/vestrel.log"
    fail "no window titled '$TITLE' appeared"
    exit 1
fi
WID=$(window)
cmp -s "$WORK/Vestrel.ini" "$WORK/.config/vestrel/Vestrel.ini" \
    || fail "~/Vestrel.ini was not carried over to ~/.config/vestrel/Vestrel.ini"
xdotool search --onlyvisible --name '^Vestrel$' >/dev/null 2>&1 \
    && fail "an error box is open (File access denied?)"
# A dock on X11 finds the menu entry, and so the icon, of a window by its WM_CLASS.
xprop -id "$WID" WM_CLASS | grep -q "\"$WMCLASS\"\$" \
    || fail "the window's $(xprop -id "$WID" WM_CLASS) does not end in the menu entry's StartupWMClass '$WMCLASS'"
# Let the first paint finish.
sleep 1
eval "$(xdotool getwindowgeometry --shell "$WID")"
import -window root "$TMP/shot.png" || fail "no screenshot"
# The close button (44 x 42 at 424,176) shows the door picture; its red arrow crosses the
# middle of the picture's left half. Without the SVG plugin the button is plain grey.
px=$((X + 435)) py=$((Y + 197))
rgb=$(convert "$TMP/shot.png" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:)
read -r r g b <<<"$rgb"
if ! ((r > 180 && g < 80 && b < 80)); then
    fail "the door picture's red arrow is not drawn at $px,$py (colour $rgb)"
    cat "$TMP/vestrel.log"
fi
# The door button ends the program.
xdotool mousemove --window "$WID" 446 197 click 1
if wait_until 5 eval '! kill -0 "$VESTREL_PID" 2>/dev/null'; then
    wait "$VESTREL_PID"
    code=$?
    VESTREL_PID=
    [ $code -eq 0 ] || fail "vestrel ended with status $code"
else
    fail "the door button did not end vestrel"
fi

#!/bin/bash
# End-to-end test: the real vestrel on a virtual X server (Xvfb, no window manager), driven
# with xdotool as a user would, read back over AT-SPI as a screen reader would.
#
#   vestrel_e2e.sh <vestrel binary> <folder for screenshots>
#
# Steps: first start in an empty folder (four prompts, the bytes of Vestrel.ini), a typed
# correspondent, the keyboard switch to US English (ru,us layouts), the About round trip with
# the settings file changed on disk, typing with raw keycodes, closing the main window (also
# while an About window is open), and a second start that reads the file. Exits 0 when every
# step passes, 1 otherwise (also when a tool it needs is missing). Leaves no process behind.
set -u

VESTREL=${1:?usage: vestrel_e2e.sh <vestrel binary> <screenshot folder>}
SHOTS=${2:?usage: vestrel_e2e.sh <vestrel binary> <screenshot folder>}
HERE=$(cd "$(dirname "$0")" && pwd)
# Debian's own python3: the one first on PATH may be another installation without pyatspi.
PY=/usr/bin/python3

MAIN_TITLE='^Vestrel from Dornap v1.1$'
ABOUT_TITLE='^Автора!$'

STEP=start
TMP=
XVFB_PID=
BUS_PID=
VESTREL_PID=

step() {
    STEP=$1
    echo "== $STEP"
}

fail() {
    echo "FAIL [$STEP]: $*"
    if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ]; then
        echo "visible windows:"
        for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)'"
        done
        echo "focused window: $(xdotool getwindowfocus -f 2>/dev/null)"
        import -window root "$SHOTS/failed.png" 2>/dev/null && echo "screenshot: $SHOTS/failed.png"
    fi
    if [ -s "$TMP/vestrel.log" ]; then
        echo "vestrel output:"
        sed 's/^/  /' "$TMP/vestrel.log"
    fi
    exit 1
}

cleanup() {
    local pid
    for pid in $VESTREL_PID $BUS_PID; do
        kill "$pid" 2>/dev/null
    done
    # The accessibility bus launcher and registry were started by the session bus; they end
    # when it goes away. The X server goes last, once its clients are gone.
    sleep 0.3
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    [ -n "$TMP" ] && rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Polls a command (given as arguments) every 0.1 s for at most $1 seconds.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id "$1")" ]; }
has_no_window() { [ -z "$(window_id "$1")" ]; }
is_focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
is_running() { [ -e "/proc/$1" ] && ! grep -q '^[^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
is_ended() { ! is_running "$1"; }

# Waits for the visible window titled $2 (a regular expression) and stores its id in $1.
wait_window() {
    wait_until 10 has_window "$2" || fail "no window titled '$2' appeared"
    printf -v "$1" '%s' "$(window_id "$2")"
}

wait_focus() {
    wait_until 10 is_focused "$1" \
        || fail "window $1 ('$(xdotool getwindowname "$1")') did not get the keyboard focus"
}

# Checks a window's size and that it is centred on the screen (one pixel of rounding allowed).
check_centred() {
    local wid=$1 w=$2 h=$3 X Y WIDTH HEIGHT
    # The --shell output also sets WINDOW and SCREEN; they are not needed here.
    # shellcheck disable=SC2034
    local WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if [ "$WIDTH" != "$w" ] || [ "$HEIGHT" != "$h" ]; then
        fail "window $wid is ${WIDTH}x${HEIGHT}, expected ${w}x${h}"
    fi
    local ex=$(((SCREEN_W - w) / 2)) ey=$(((SCREEN_H - h) / 2))
    ((X >= ex - 1 && X <= ex + 1 && Y >= ey - 1 && Y <= ey + 1)) \
        || fail "window $wid is at $X,$Y, expected centred at $ex,$ey"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
shot() { import -window root "$SHOTS/$1.png" || fail "screenshot $1 failed"; }
group() { "$PY" "$HERE/xkb_tool.py" get; }
lock_group() { "$PY" "$HERE/xkb_tool.py" lock "$1" || fail "could not lock keyboard group $1"; }
expect_group() {
    local g
    g=$(group) || fail "could not read the keyboard group"
    [ "$g" = "$1" ] || fail "keyboard group is $g, expected $1 ($2)"
}
# NAME=TEXT pairs that the screen reader's view of the program must show.
a11y() {
    "$PY" "$HERE/a11y_check.py" --pid "$VESTREL_PID" --timeout 10 "$@" >"$TMP/a11y.txt" 2>&1 || {
        cat "$TMP/a11y.txt"
        fail "the accessible tree does not show what it should"
    }
    grep -E "^FAIL|retrying" "$TMP/a11y.txt"
    return 0
}

start_vestrel() {
    (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 \
        "$VESTREL" >>"$TMP/vestrel.log" 2>&1) &
    VESTREL_PID=$!
}

# Ends when the program has exited within 5 s with status 0.
expect_exit() {
    wait_until 5 is_ended "$VESTREL_PID" || fail "vestrel (pid $VESTREL_PID) still runs 5 s after $1"
    local status=0
    wait "$VESTREL_PID" || status=$?
    [ "$status" = 0 ] || fail "vestrel exited with status $status after $1"
    VESTREL_PID=
}

# Raw keycodes of a pc105 keyboard (evdev): the server's locked group decides the symbols.
declare -A KEYCODE=([k]=45 [o]=32 [8]=17 [5]=14 [u]=30 [r]=27 [Return]=36)
raw_keys() {
    local codes=() key
    for key in "$@"; do codes+=("${KEYCODE[$key]}"); done
    "$PY" "$HERE/xkb_tool.py" keys "${codes[@]}" || fail "XTest key events failed"
}

step "tools"
missing=
for tool in Xvfb xdotool import setxkbmap dbus-daemon; do
    command -v "$tool" >/dev/null || missing="$missing $tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi2-core"
[ -x "$PY" ] && "$PY" -c 'import pyatspi' 2>/dev/null || missing="$missing python3-pyatspi"
[ -z "$missing" ] || fail "missing:$missing (make test installs them)"
[ -x "$VESTREL" ] || fail "no program at $VESTREL"

TMP=$(mktemp -d /tmp/vestrel-e2e.XXXXXX) || fail "mktemp"
WORK=$TMP/work
mkdir -p "$WORK" "$TMP/runtime" "$SHOTS" && chmod 700 "$TMP/runtime"
rm -f "$SHOTS"/*.png
export XDG_RUNTIME_DIR=$TMP/runtime HOME=$TMP
unset WAYLAND_DISPLAY SESSION_MANAGER

step "virtual X server"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$TMP/display" \
    >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 10 test -s "$TMP/display" || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
DISPLAY=:$(head -n 1 "$TMP/display")
export DISPLAY
wait_until 10 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
read -r SCREEN_W SCREEN_H < <(xdotool getdisplaygeometry)
echo "display $DISPLAY, ${SCREEN_W}x${SCREEN_H}"

step "private session bus (AT-SPI starts from it)"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$TMP/bus" >/dev/null 2>&1 &
BUS_PID=$!
wait_until 10 test -s "$TMP/bus" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$TMP/bus")
export DBUS_SESSION_BUS_ADDRESS

step "keyboard layouts ru,us with the Russian group locked"
setxkbmap -layout ru,us || fail "setxkbmap failed"
lock_group 0
expect_group 0 "locked by the test"

step "first start in an empty folder: the locator prompt"
start_vestrel
wait_window MAIN "$MAIN_TITLE"
check_centred "$MAIN" 478 226
wait_window PROMPT '^WW-Locator$'
wait_focus "$PROMPT"
expect_group 1 "the first activation locks the US English group"
xdotool type --delay 40 ko85ur
xdotool key Return

for band in 144 432 1296; do
    step "first start: the $band MHz prompt, Enter keeps the default"
    wait_window PROMPT "^$band MHz\$"
    wait_focus "$PROMPT"
    [ -e "$WORK/Vestrel.ini" ] && fail "Vestrel.ini was written before the fourth answer"
    xdotool key Return
done

step "first start: Vestrel.ini holds the four answers"
wait_until 10 test -s "$WORK/Vestrel.ini" || fail "no Vestrel.ini after the fourth prompt"
printf 'KO85UR\r\n2\r\n8\r\n20\r\n' >"$TMP/expected.ini"
cmp -s "$TMP/expected.ini" "$WORK/Vestrel.ini" \
    || fail "Vestrel.ini is: $(od -c "$WORK/Vestrel.ini" | head -n 3)"
wait_focus "$MAIN"
wait_until 2 has_no_window '^(WW-Locator|144 MHz|432 MHz|1296 MHz)$' \
    || fail "a prompt is still open"
a11y "Мой WW-Locator=KO85UR" \
    "Моя широта, градусы=55" "Моя широта, минуты=43" "Моя широта, секунды=44" \
    "Моя широта, полушарие=с.ш." \
    "Моя долгота, градусы=37" "Моя долгота, минуты=42" "Моя долгота, секунды=30" \
    "Моя долгота, полушарие=в.д." \
    "Последний корреспондент=" "Расстояние, км=0"
shot 01-first-start

step "a typed correspondent: jo62qm and Return"
xdotool type --delay 40 jo62qm
xdotool key Return
a11y "Мой WW-Locator=KO85UR" \
    "Моя широта, градусы=55" "Моя широта, минуты=43" "Моя широта, секунды=44" \
    "Моя широта, полушарие=с.ш." \
    "Моя долгота, градусы=37" "Моя долгота, минуты=42" "Моя долгота, секунды=30" \
    "Моя долгота, полушарие=в.д." \
    "Широта корреспондента, градусы=52" "Широта корреспондента, минуты=31" \
    "Широта корреспондента, секунды=15" "Широта корреспондента, полушарие=с.ш." \
    "Долгота корреспондента, градусы=13" "Долгота корреспондента, минуты=22" \
    "Долгота корреспондента, секунды=30" "Долгота корреспондента, полушарие=в.д." \
    "Расстояние, км=1615.281" "Последний корреспондент=JO62QM" \
    "WW-Locator корреспондента=" "Очки=0"
sed -n '1,200p' "$TMP/a11y.txt"
shot 02-correspondent

step "About window: opened by the About button"
click "$MAIN" 446 29
wait_window ABOUT "$ABOUT_TITLE"
check_centred "$ABOUT" 226 215
# A new About window becomes the active one: it takes the keyboard and its activation
# fills in the credits (the labels hold placeholders until then).
wait_focus "$ABOUT"
a11y "WW-Locator корреспондента=JO62QM" "Back=Back" "Это про меня^=Программировал"
shot 03-about

step "About window: the user switches to Russian, the own locator changes on disk"
lock_group 0
sleep 0.3
expect_group 0 "nothing switches the group while the About window has the focus"
printf 'JO62QM\r\n2\r\n8\r\n20\r\n' >"$WORK/Vestrel.ini"

step "About window: Back returns to the main window, which evaluates the correspondent again"
click "$ABOUT" 116 192
wait_until 10 has_no_window "$ABOUT_TITLE" || fail "the About window is still open after Back"
wait_focus "$MAIN"
a11y "Мой WW-Locator=JO62QM" \
    "Моя широта, градусы=52" "Моя широта, минуты=31" "Моя широта, секунды=15" \
    "Моя широта, полушарие=с.ш." \
    "Моя долгота, градусы=13" "Моя долгота, минуты=22" "Моя долгота, секунды=30" \
    "Моя долгота, полушарие=в.д." \
    "Последний корреспондент=JO62QM" "Расстояние, км=0.000" "WW-Locator корреспондента="
expect_group 1 "the main window's activation locks the US English group again"
shot 04-after-back

step "raw keycodes k o 8 5 u r Return type the Latin locator in the US group"
raw_keys k o 8 5 u r Return
a11y "Последний корреспондент=KO85UR" "Расстояние, км=1615.281" \
    "Широта корреспондента, градусы=55" "Долгота корреспондента, градусы=37" \
    "WW-Locator корреспондента="
shot 05-raw-keys

step "close button while an About window is open: the program ends"
click "$MAIN" 446 29
wait_window ABOUT "$ABOUT_TITLE"
wait_focus "$ABOUT"
shot 06-about-open-before-close
click "$MAIN" 446 197
expect_exit "the close button was clicked with an About window open"

step "second start: the settings come from Vestrel.ini, no prompt"
start_vestrel
wait_window MAIN "$MAIN_TITLE"
wait_focus "$MAIN"
a11y "Мой WW-Locator=JO62QM" "Моя широта, градусы=52" "Моя долгота, градусы=13" \
    "Последний корреспондент=" "Расстояние, км=0"
has_no_window '^WW-Locator$' || fail "a locator prompt opened although Vestrel.ini exists"
expect_group 1 "the first activation locks the US English group"
cmp -s "$WORK/Vestrel.ini" <(printf 'JO62QM\r\n2\r\n8\r\n20\r\n') \
    || fail "Vestrel.ini changed although nothing was asked"

step "close button: the program ends"
click "$MAIN" 446 197
expect_exit "the close button was clicked"

echo "PASS: every step; screenshots in $SHOTS"

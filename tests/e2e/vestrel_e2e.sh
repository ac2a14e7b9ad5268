#!/bin/bash
# SPDX-License-Identifier: MIT
# End-to-end test: the real vestrel on a virtual X server (Xvfb), driven with xdotool as a
# user would, read back over AT-SPI as a screen reader would. It runs on the bare server, or
# with the openbox window manager running as on a desktop.
#
#   vestrel_e2e.sh <vestrel binary> <folder for screenshots> [bare|openbox]
#
# Steps: first start in an empty folder (four prompts, the bytes of Vestrel.ini), a typed
# correspondent, the keyboard switch to US English (ru,us layouts), the About round trip with
# the settings file changed on disk, typing with raw keycodes, closing the main window (also
# while an About window is open), and a second start that reads the file; the user's group
# back, and the shared record gone, after each normal close (the close button, Ctrl+Q, under the
# window manager Alt+F4, each also with an About window open); the editing keys,
# the keyboard group kept per program (another program's group put back on leaving, letters
# typed in the Russian group read by their keys' places), Tab into the band group at the
# chosen band, typing while a band or a display box holds the focus,
# the band chosen with the arrow keys, the look of the disabled bands, quick clicks that
# bring the focus back (the activation runs first, once), Enter on "Back"; under the window
# manager also the caption buttons each window offers, minimising and restoring, a
# switch to another program and back (no activation), BackSpace after a click on a display box,
# a figure changed with F2 (counted at once), and two Vestrel windows beside another program
# in the Russian group; the places a screen reader is told at scale factors 2 and 1.5; last,
# SIGTERM puts the user's group back. Exits 0 when every step passes, 77 (skipped) when there
# is no Xvfb to run on, 1 otherwise (also when another tool it needs is missing). Leaves no
# process behind.
set -u

VESTREL=${1:?usage: vestrel_e2e.sh <vestrel binary> <screenshot folder>}
SHOTS=${2:?usage: vestrel_e2e.sh <vestrel binary> <screenshot folder>}
WM=${3:-bare}
HERE=$(cd "$(dirname "$0")" && pwd)
# Debian's own python3: the one first on PATH may be another installation without pyatspi.
PY=/usr/bin/python3

# The version in the title is the build's own, read from the header the build generates next to
# bin/ (VESTREL_VERSION_H names another).
VERSION_H=${VESTREL_VERSION_H:-$(dirname "$VESTREL")/../generated/VestrelVersion.h}
VERSION=$(sed -n 's/^#define VESTREL_VERSION "\(.*\)"$/\1/p' "$VERSION_H" 2>/dev/null)
[ -n "$VERSION" ] || { echo "vestrel_e2e.sh: no version in $VERSION_H" >&2; exit 1; }
MAIN_TITLE="^Vestrel from Dornap v${VERSION//./\\.}\$"
ABOUT_TITLE='^Автора!$'

STEP=start
TMP=
XVFB_PID=
BUS_PID=
VESTREL_PID=
WM_PID=
OTHER_PID=
SECOND_PID=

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
    for pid in $VESTREL_PID $SECOND_PID $OTHER_PID $WM_PID $BUS_PID; do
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
    # Under a window manager the frame (caption and borders) goes round the window; the
    # window is placed before the manager tells the frame's size, so the frame may lie off
    # the centre by its own width and height.
    local l=0 r=0 t=0 b=0 extents
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
    [ -n "$extents" ] && IFS=', ' read -r l r t b <<<"$extents"
    local ex=$(((SCREEN_W - w) / 2)) ey=$(((SCREEN_H - h) / 2))
    ((X >= ex - 1 && X <= ex + 1 + l + r && Y >= ey - 1 && Y <= ey + 1 + t + b)) \
        || fail "window $wid is at $X,$Y, expected centred at $ex,$ey (frame $l,$r,$t,$b)"
}

# A click at a user's speed: press and release with no pause between them.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The About window draws its own border (3 pixels) and caption bar (18 pixels); its client
# area of 226 x 215 pixels, where its controls lie, starts at 3,21.
ABOUT_W=232 ABOUT_H=239
about_click() { click "$1" $(($2 + 3)) $(($3 + 21)); }
# Hands the keyboard to a window as the user would (the window manager's activation), or
# directly on the bare server.
focus_window() {
    if [ "$WM" = openbox ]; then
        xdotool windowactivate "$1" 2>/dev/null
    else
        xdotool windowfocus "$1" 2>/dev/null
    fi
    wait_focus "$1"
}
# How many visible windows have a title matching $1.
count_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
# Darkest value (0..1) in a rectangle W H X Y of the main window's screenshot.
darkest() {
    import -window "$MAIN" "$TMP/main.png" || fail "screenshot of the main window failed"
    convert "$TMP/main.png" -crop "$1x$2+$3+$4" -colorspace Gray -format '%[fx:minima]' info:
}
ini() { printf '%s\r\n2\r\n8\r\n20\r\n' "$1" >"$WORK/Vestrel.ini"; }
# The window manager's allowed actions and Motif hints of a window, one line each.
actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= *//'; }
motif() { xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= *//'; }
shot() { import -window root "$SHOTS/$1.png" || fail "screenshot $1 failed"; }
group() { "$PY" "$HERE/xkb_tool.py" get; }
group_is() { [ "$(group)" = "$1" ]; }
lock_group() { "$PY" "$HERE/xkb_tool.py" lock "$1" || fail "could not lock keyboard group $1"; }
expect_group() {
    local g
    g=$(group) || fail "could not read the keyboard group"
    [ "$g" = "$1" ] || fail "keyboard group is $g, expected $1 ($2)"
}
# The record of the user's group that a Vestrel window keeps on the root window: "GROUP, WINDOW",
# or nothing when none keeps it.
kept_record() { xprop -root _VESTREL_USER_GROUP 2>/dev/null | sed -n 's/^_VESTREL_USER_GROUP(CARDINAL) = //p'; }
no_kept_record() { [ -z "$(kept_record)" ]; }
# After a close ($1 says which): the program has ended, the group Vestrel kept ($2) is locked
# again and the record is gone, as the next program must find them.
expect_group_back() {
    expect_exit "$1"
    wait_until 5 group_is "$2" || fail "keyboard group is $(group) after $1, expected the user's $2"
    wait_until 5 no_kept_record || fail "the record '$(kept_record)' stays on the root window after $1"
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

# Extra NAME=VALUE arguments go into the program's environment.
start_vestrel() {
    (cd "$WORK" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 \
        "$@" "$VESTREL" >>"$TMP/vestrel.log" 2>&1) &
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
# Without a virtual X server there is nothing to run on: skipped, as on a build machine
# without Xvfb, rather than failed.
if ! command -v Xvfb >/dev/null; then
    echo "SKIP: no Xvfb (package xvfb; make test installs it)"
    exit 77
fi
missing=
tools="Xvfb xdotool import convert setxkbmap dbus-daemon xprop xmessage"
[ "$WM" = openbox ] && tools="$tools openbox"
for tool in $tools; do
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

if [ "$WM" = openbox ]; then
    step "window manager"
    openbox --sm-disable >"$TMP/openbox.log" 2>&1 &
    WM_PID=$!
    wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' \
        || fail "openbox did not start: $(cat "$TMP/openbox.log")"
fi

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
check_centred "$ABOUT" $ABOUT_W $ABOUT_H
# A new About window becomes the active one: it takes the keyboard and its activation
# fills in the credits (the labels hold placeholders until then).
wait_focus "$ABOUT"
a11y "WW-Locator корреспондента=JO62QM" "Back=Back" "Это про меня^=Программировал"
# Screen readers are told where the controls really are, from the first show on.
eval "$(xdotool getwindowgeometry --shell "$ABOUT" | grep -E '^[XY]=')"
a11y "Back@=$((X + 83)),$((Y + 201))"
shot 03-about

step "About window: its own caption bar, the title in the active look, dragged by the pointer"
# Motif hints: decorations given and none, so no window manager draws a caption on it.
IFS=', ' read -r mflags _ mdecor _ <<<"$(motif "$ABOUT")"
((mflags & 2)) && [ "$mdecor" = 0x0 ] || fail "About window's Motif hints: $(motif "$ABOUT")"
import -window "$ABOUT" "$TMP/about.png" || fail "screenshot of the About window failed"
# The caption bar (3,3 to 228,20): the active look's blue, with the white title on it.
bar() { convert "$TMP/about.png" -crop 226x18+3+3 -format "$1" info:; }
[ "$(bar '%[fx:mean.b > mean.r + 0.15 ? 1 : 0]')" = 1 ] || fail "the caption bar is not blue"
[ "$(bar '%[fx:maxima.r > 0.95 && maxima.g > 0.95 && maxima.b > 0.95 ? 1 : 0]')" = 1 ] \
    || fail "no title drawn on the caption bar"
eval "$(xdotool getwindowgeometry --shell "$ABOUT" | grep -E '^[XY]=')"
x0=$X y0=$Y
xdotool mousemove --window "$ABOUT" 60 10 mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative 8 5; done
xdotool mouseup 1
moved() {
    eval "$(xdotool getwindowgeometry --shell "$ABOUT" | grep -E '^[XY]=')"
    [ "$X" = $((x0 + 40)) ] && [ "$Y" = $((y0 + 25)) ]
}
wait_until 5 moved || fail "dragging the caption by 40,25 moved the About window from $x0,$y0 to $X,$Y"
wait_focus "$ABOUT"
a11y "Back@=$((X + 83)),$((Y + 201))"

step "About window: the user switches to Russian, the own locator changes on disk"
lock_group 0
sleep 0.3
expect_group 0 "nothing switches the group while the About window has the focus"
printf 'JO62QM\r\n2\r\n8\r\n20\r\n' >"$WORK/Vestrel.ini"

step "About window: Back returns to the main window, which evaluates the correspondent again"
about_click "$ABOUT" 116 192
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

step "keyboard group per program: another program keeps its Russian, Vestrel its US English"
xmessage -title other "another program" >/dev/null 2>&1 &
OTHER_PID=$!
wait_window OTHER '^other$'
focus_window "$OTHER"
wait_until 5 group_is 0 || fail "keyboard group is $(group) in the other program, expected its own 0"
focus_window "$MAIN"
wait_until 5 group_is 1 || fail "keyboard group is $(group) back in Vestrel, expected US English 1"
raw_keys k o 8 5 u r Return
a11y "Последний корреспондент=KO85UR" "WW-Locator корреспондента="
focus_window "$OTHER"
wait_until 5 group_is 0 || fail "keyboard group is $(group) in the other program again, expected 0"
kill "$OTHER_PID" 2>/dev/null
wait "$OTHER_PID" 2>/dev/null
OTHER_PID=
focus_window "$MAIN"
wait_until 5 group_is 1 || fail "keyboard group is $(group) back in Vestrel, expected 1"

step "Russian switched on inside Vestrel: the letters are read by their keys' places"
lock_group 0
raw_keys k o 8 5 u r
a11y "WW-Locator корреспондента=KO85UR"
raw_keys Return
a11y "Последний корреспондент=KO85UR" "WW-Locator корреспондента="
lock_group 1

step "editing keys: Home, Delete, End, Backspace, Left, Ctrl+A edit the entry box"
xdotool type --delay 40 ko85ur
xdotool key Home Delete
a11y "WW-Locator корреспондента=O85UR"
xdotool key End BackSpace Left Delete
a11y "WW-Locator корреспондента=O85"
xdotool key ctrl+a BackSpace
a11y "WW-Locator корреспондента="

step "point counting off: the band captions are drawn in the disabled colour"
off=$(darkest 50 14 38 155)
awk -v v="$off" 'BEGIN { exit !(v > 0.25) }' || fail "disabled band caption drawn dark ($off)"

step "point counting on: Tab to the bands, Down picks 432 MHz and gives the focus back"
click "$MAIN" 23 136
xdotool key Tab Down
a11y "Очки=12920"

step "Tab into the bands lands on the chosen 432 MHz: Space keeps its points"
xdotool key Tab space
a11y "Очки=12920"

step "typing while the chosen band or a display box holds the focus reaches the entry box"
# The focus is on the chosen band now.
xdotool type --delay 40 jo62qn
xdotool key Return
a11y "Последний корреспондент=JO62QN" "Расстояние, км=4.630" "WW-Locator корреспондента="
click "$MAIN" 312 158
xdotool type --delay 40 jo72qm
xdotool key Return
a11y "Последний корреспондент=JO72QM" "Расстояние, км=135.235" "Очки=1080" \
    "WW-Locator корреспондента="
on=$(darkest 50 14 38 155)
awk -v v="$on" 'BEGIN { exit !(v < 0.15) }' || fail "enabled band caption not black ($on)"
shot 06-bands

step "quick click on the About button while About is open: the activation runs first"
click "$MAIN" 446 29
wait_window ABOUT "$ABOUT_TITLE"
wait_focus "$ABOUT"
ini KO85UR
click "$MAIN" 446 29
two_abouts() { [ "$(count_windows "$ABOUT_TITLE")" = 2 ]; }
wait_until 10 two_abouts || fail "no second About window"
about_focused() { [ "$(xdotool getwindowfocus -f | xargs xdotool getwindowname)" = 'Автора!' ]; }
wait_until 10 about_focused || fail "the new About window did not get the keyboard"
# Reloaded and evaluated before the click: the new own locator, the distance from it, and
# the last correspondent copied back into the entry box by the click.
from_ko85ur=$(LC_ALL=C.UTF-8 "$(dirname "$VESTREL")/vestrel-qrb" --own KO85UR JO72QM | cut -f4)
a11y "Мой WW-Locator=KO85UR" "Расстояние, км=$from_ko85ur" "WW-Locator корреспондента=JO72QM"

step "Enter on Back: the main window evaluates again against the changed own locator"
ini JO62QM
# Meanwhile the user reorders the layouts: US English is now the first group.
setxkbmap -layout us,ru || fail "setxkbmap failed"
lock_group 1
# A raw keycode: xdotool would lock the group of its key and put the old group back after.
raw_keys Return
one_about() { [ "$(count_windows "$ABOUT_TITLE")" = 1 ]; }
wait_until 10 one_about || fail "Enter did not close the About window"
wait_focus "$MAIN"
a11y "Мой WW-Locator=JO62QM" "Последний корреспондент=JO72QM" "Расстояние, км=135.235" \
    "WW-Locator корреспондента="
wait_until 5 group_is 0 || fail "keyboard group is $(group), expected 0 (the activation finds the reordered US English group)"
setxkbmap -layout ru,us || fail "setxkbmap failed"

step "quick click on the settings button while About is active and Vestrel.ini is gone"
OLD=$(window_id "$ABOUT_TITLE")
focus_window "$OLD"
rm -f "$WORK/Vestrel.ini"
click "$MAIN" 446 81
for title in WW-Locator "144 MHz" "432 MHz" "1296 MHz"; do
    wait_window PROMPT "^$title\$"
    wait_focus "$PROMPT"
    sleep 0.3
    n=$(count_windows '^(WW-Locator|144 MHz|432 MHz|1296 MHz)$')
    [ "$n" = 1 ] || fail "$n prompts are open at once at the $title prompt"
    xdotool key Return
done
wait_until 10 test -s "$WORK/Vestrel.ini" || fail "no Vestrel.ini after the fourth prompt"
wait_focus "$MAIN"
sleep 1
[ "$(count_windows '^(WW-Locator|144 MHz|432 MHz|1296 MHz)$')" = 0 ] \
    || fail "a second prompt sequence started"
cmp -s "$WORK/Vestrel.ini" <(printf 'JO62QM\r\n2\r\n8\r\n20\r\n') \
    || fail "Vestrel.ini is: $(od -c "$WORK/Vestrel.ini" | head -n 3)"
# The main window now lies over it: bring it up as a user would, then press its Back.
xdotool windowraise "$OLD"
focus_window "$OLD"
about_click "$OLD" 116 192
wait_until 10 has_no_window "$ABOUT_TITLE" || fail "Back did not close the older About window"
wait_focus "$MAIN"

if [ "$WM" = openbox ]; then
    step "window manager: the main window offers close and minimise, no maximise"
    main_actions=$(actions "$MAIN")
    for a in CLOSE MINIMIZE; do
        grep -q "_NET_WM_ACTION_$a" <<<"$main_actions" || fail "main window: no $a ($main_actions)"
    done
    grep -qE 'MAXIMIZE|_NET_WM_ACTION_RESIZE' <<<"$main_actions" \
        && fail "main window can be maximised or resized ($main_actions)"

    step "window manager: the About window has no frame of the manager's, so no buttons"
    click "$MAIN" 446 29
    wait_window ABOUT "$ABOUT_TITLE"
    wait_focus "$ABOUT"
    [ "$(xprop -id "$ABOUT" _NET_FRAME_EXTENTS | sed 's/.*= *//')" = "0, 0, 0, 0" ] \
        || fail "the window manager frames the About window: $(xprop -id "$ABOUT" _NET_FRAME_EXTENTS)"
    about_actions=$(actions "$ABOUT")
    grep -qE 'MAXIMIZE|_NET_WM_ACTION_RESIZE' <<<"$about_actions" \
        && fail "About window can be maximised or resized ($about_actions)"
    shot 07-about-under-openbox
    xdotool key Return
    wait_until 10 has_no_window "$ABOUT_TITLE" || fail "Enter did not close the About window"
    wait_focus "$MAIN"

    step "window manager: minimising and restoring runs no activation"
    ini KO85UR
    xdotool windowminimize --sync "$MAIN"
    sleep 0.5
    xdotool windowactivate "$MAIN"
    wait_focus "$MAIN"
    a11y "Мой WW-Locator=JO62QM" "Последний корреспондент=JO72QM"

    step "window manager: another program and back runs no activation, steals no focus"
    xmessage -title other "another program" >/dev/null 2>&1 &
    OTHER_PID=$!
    wait_window OTHER '^other$'
    focus_window "$OTHER"
    sleep 1
    is_focused "$OTHER" || fail "the keyboard was taken from the other program"
    focus_window "$MAIN"
    a11y "Мой WW-Locator=JO62QM"
    ini JO62QM

    step "a click on the QRB box, then BackSpace: the entry box is edited, not the QRB box"
    xdotool type --delay 40 ko85ux
    click "$MAIN" 312 158
    xdotool key BackSpace
    xdotool type --delay 40 r
    xdotool key Return
    a11y "Последний корреспондент=KO85UR" "Расстояние, км=1615.281" "Очки=12920" \
        "WW-Locator корреспондента="

    step "F2, 3 points for the ticked 432 MHz: the points on view and the next locator's count it"
    xdotool key F2
    for title in WW-Locator "144 MHz" "432 MHz" "1296 MHz"; do
        wait_window PROMPT "^$title\$"
        wait_focus "$PROMPT"
        [ "$title" = "432 MHz" ] && xdotool type 3
        xdotool key Return
    done
    wait_focus "$MAIN"
    # The focus may come back a moment before the save has replaced the file.
    ini_is() { cmp -s "$WORK/Vestrel.ini" <(printf 'JO62QM\r\n2\r\n3\r\n20\r\n'); }
    wait_until 5 ini_is || fail "Vestrel.ini is: $(od -c "$WORK/Vestrel.ini" | head -n 3)"
    a11y "Последний корреспондент=KO85UR" "Очки=4845"
    xdotool type --delay 40 jo72qm
    xdotool key Return
    a11y "Последний корреспондент=JO72QM" "Очки=405"
    ini JO62QM

    step "two Vestrel windows: the other program keeps its Russian group, whichever came last"
    mkdir -p "$TMP/work2"
    printf 'JO62QM\r\n2\r\n8\r\n20\r\n' >"$TMP/work2/Vestrel.ini"
    (cd "$TMP/work2" && exec env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$VESTREL" \
        >>"$TMP/vestrel.log" 2>&1) &
    SECOND_PID=$!
    second_id() { xdotool search --all --onlyvisible --pid "$SECOND_PID" --name "$MAIN_TITLE" 2>/dev/null; }
    wait_until 10 second_id >/dev/null || fail "no second Vestrel window appeared"
    SECOND=$(second_id | head -n 1)
    # Its first activation (the settings read, the group locked) before the rounds begin.
    focus_window "$SECOND"
    wait_until 5 group_is 1 || fail "keyboard group is $(group) in the second Vestrel, expected 1"
    focus_window "$OTHER"
    lock_group 0
    for order in "$MAIN $SECOND" "$SECOND $MAIN" "$MAIN $SECOND"; do
        for w in $order; do
            focus_window "$w"
            wait_until 5 group_is 1 || fail "keyboard group is $(group) in Vestrel window $w, expected 1"
        done
        focus_window "$OTHER"
        wait_until 5 group_is 0 \
            || fail "keyboard group is $(group) in the other program after Vestrel $order, expected 0"
    done
    kill "$SECOND_PID" "$OTHER_PID" 2>/dev/null
    wait "$SECOND_PID" "$OTHER_PID" 2>/dev/null
    SECOND_PID= OTHER_PID=
    focus_window "$MAIN"
fi

step "close button while an About window is open: the program ends, the user's group comes back"
click "$MAIN" 446 29
wait_window ABOUT "$ABOUT_TITLE"
wait_focus "$ABOUT"
shot 08-about-open-before-close
kept=$(kept_record)
[ -n "$kept" ] || fail "no record of the user's group while Vestrel has the keyboard"
click "$MAIN" 446 197
expect_group_back "the close button was clicked with an About window open" "${kept%%,*}"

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

step "close button: the program ends, the user's group comes back"
kept=$(kept_record)
[ -n "$kept" ] || fail "no record of the user's group while Vestrel has the keyboard"
click "$MAIN" 446 197
expect_group_back "the close button was clicked" "${kept%%,*}"

# Every other normal way to close: the user's Russian group is locked when Vestrel starts, and
# is the group the next program gets.
# start_in_russian: Vestrel started with the Russian group locked, holding US English.
start_in_russian() {
    lock_group 0
    start_vestrel
    wait_window MAIN "$MAIN_TITLE"
    wait_focus "$MAIN"
    wait_until 5 group_is 1 || fail "keyboard group is $(group) in Vestrel, expected US English 1"
}
step "Ctrl+Q: the program ends, the user's Russian group comes back"
start_in_russian
xdotool key ctrl+q
expect_group_back "Ctrl+Q" 0

step "Ctrl+Q with an About window open: the program ends, the user's group comes back"
start_in_russian
click "$MAIN" 446 29
wait_window ABOUT "$ABOUT_TITLE"
wait_focus "$ABOUT"
focus_window "$MAIN"
xdotool key ctrl+q
expect_group_back "Ctrl+Q with an About window open" 0

if [ "$WM" = openbox ]; then
    step "Alt+F4: the window manager closes Vestrel, the user's group comes back"
    start_in_russian
    xdotool key alt+F4
    expect_group_back "Alt+F4" 0

    step "Alt+F4 on the main window with an About window open"
    start_in_russian
    click "$MAIN" 446 29
    wait_window ABOUT "$ABOUT_TITLE"
    wait_focus "$ABOUT"
    focus_window "$MAIN"
    xdotool key alt+F4
    expect_group_back "Alt+F4 with an About window open" 0
fi

# Screen readers get positions in the screen's own pixels: at a scale factor of 2 the window
# and its controls cover twice as many pixels as Qt's device-independent ones. Checked where
# the X server has them, for the main window and for About's Back (83,201 in the About window).
step "scale factor 2: the screen reader is told where the windows and controls really are"
start_vestrel QT_SCALE_FACTOR=2
wait_window MAIN "$MAIN_TITLE"
wait_focus "$MAIN"
check_centred "$MAIN" 956 452
# Under a window manager's frame Qt takes the frame's corner for the main window's own, at any
# scale factor: its place is checked on the bare server only.
if [ "$WM" = bare ]; then
    eval "$(xdotool getwindowgeometry --shell "$MAIN" | grep -E '^[XY]=')"
    a11y "Vestrel from Dornap v$VERSION@=$X,$Y 956x452"
fi
click "$MAIN" $((446 * 2)) $((29 * 2))
wait_window ABOUT "$ABOUT_TITLE"
wait_focus "$ABOUT"
eval "$(xdotool getwindowgeometry --shell "$ABOUT" | grep -E '^[XY]=')"
a11y "Back@=$((X + 83 * 2)),$((Y + 201 * 2))"
# Dragged: Qt moves the window in its own pixels, so the step is rounded to even ones.
x0=$X y0=$Y
xdotool mousemove --window "$ABOUT" 120 20 mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative 8 5; done
xdotool mouseup 1
dragged() {
    eval "$(xdotool getwindowgeometry --shell "$ABOUT" | grep -E '^[XY]=')"
    ((X >= x0 + 39 && Y >= y0 + 24))
}
wait_until 5 dragged || fail "dragging the caption by 40,25 moved the About window from $x0,$y0 to $X,$Y"
wait_focus "$ABOUT"
a11y "Back@=$((X + 83 * 2)),$((Y + 201 * 2))"
shot 09-scale-2
click "$MAIN" $((446 * 2)) $((197 * 2))
expect_exit "the close button was clicked at scale factor 2"

if [ "$WM" = bare ]; then
    step "scale factor 1.5: the main window's place as the X server has it"
    start_vestrel QT_SCALE_FACTOR=1.5
    wait_window MAIN "$MAIN_TITLE"
    wait_focus "$MAIN"
    eval "$(xdotool getwindowgeometry --shell "$MAIN" | grep -E '^[XY]=')"
    a11y "Vestrel from Dornap v$VERSION@=$X,$Y 717x339"
    click "$MAIN" 669 296
    expect_exit "the close button was clicked at scale factor 1.5"
fi

step "SIGTERM while Vestrel has the keyboard: the user's Russian group comes back"
lock_group 0
start_vestrel
wait_window MAIN "$MAIN_TITLE"
wait_focus "$MAIN"
wait_until 5 group_is 1 || fail "keyboard group is $(group) in Vestrel, expected US English 1"
kill -TERM "$VESTREL_PID"
wait_until 5 is_ended "$VESTREL_PID" || fail "vestrel still runs 5 s after SIGTERM"
wait "$VESTREL_PID" 2>/dev/null
VESTREL_PID=
wait_until 5 group_is 0 || fail "keyboard group is $(group) after SIGTERM, expected the user's 0"

echo "PASS: every step; screenshots in $SHOTS"

#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a configured build folder with CPack and checks it as an
# archive: control fields, the Depends that the linker cannot see, the installed files, no
# RUNPATH, the hardening (checked buffer functions, no .comment section), and no error,
# warning or hardening tag from lintian (the other informational and pedantic tags are shown).
#
#   deb_check.sh <build folder> <folder for the .deb> <expected version> <reverse-DNS id>
#                <program>...
#
# The programs are the package's binaries in /usr/bin (VESTREL_PROGRAMS, doc/HelpText.cmake).
#
# Exits 0 when every check passes, 1 otherwise.
set -u

BUILD=${1:?usage: deb_check.sh <build folder> <out folder> <version> <id> <program>...}
OUT=${2:?}
VERSION=${3:?}
APP_ID=${4:?}
shift 4
PROGRAMS=("$@")
[ ${#PROGRAMS[@]} -gt 0 ] || { echo "usage: deb_check.sh <build folder> <out folder> <version> <id> <program>..."; exit 1; }

status=0
fail() {
    echo "FAIL: $*"
    status=1
}

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian readelf objcopy; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (make deps-test installs it)"; exit 1; }
done

rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT") >"$OUT/cpack.log" 2>&1 || {
    cat "$OUT/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
}
ARCH=$(dpkg --print-architecture)
DEB="$OUT/vestrel_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || { ls "$OUT"; echo "FAIL: no $DEB"; exit 1; }
echo "package: $DEB"

field() { dpkg-deb -f "$DEB" "$1"; }
expect_field() {
    local value
    value=$(field "$1")
    [ "$value" = "$2" ] || fail "$1 is '$value', expected '$2'"
}
expect_field Package vestrel
expect_field Version "$VERSION"
expect_field Architecture "$ARCH"
expect_field Section hamradio
field Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' \
    || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[ "$(field Description | wc -l)" -ge 3 ] || fail "the Description has no long text"

# The Depends line, one package name a line.
DEPENDS=$(field Depends)
echo "Depends: $DEPENDS"
depends_names=$(echo "$DEPENDS" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
expect_depends() {
    echo "$depends_names" | grep -qx "$1" || fail "Depends does not name $1 ($2)"
}
# Qt loads these at run time, so neither the linker nor dpkg-shlibdeps sees them; the package
# must name what ships them on this system.
plugin_owner() {
    dpkg -S "*/qt6/plugins/$1" 2>/dev/null | head -n 1 | cut -d: -f1
}
svg_owner=$(plugin_owner imageformats/libqsvg.so)
xcb_owner=$(plugin_owner platforms/libqxcb.so)
[ -n "$svg_owner" ] || fail "no installed package ships the Qt SVG image plugin"
[ -n "$xcb_owner" ] || fail "no installed package ships the Qt xcb platform plugin"
[ -n "$svg_owner" ] && expect_depends "$svg_owner" "the SVG image plugin that draws the pictures"
[ -n "$xcb_owner" ] && expect_depends "$xcb_owner" "the xcb platform plugin that opens the window"
expect_depends fonts-liberation "the fonts the layout is measured with"
expect_depends libc6 "found by dpkg-shlibdeps"

# The files a desktop user and Debian's policy expect, and nothing outside /usr.
dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's|^\./|/|' >"$OUT/contents.txt"
for program in "${PROGRAMS[@]}"; do
    for f in "/usr/bin/$program" "/usr/share/man/man1/$program.1.gz"; do
        grep -qx "$f" "$OUT/contents.txt" || fail "the package lacks $f"
    done
done
grep '^/usr/bin/.' "$OUT/contents.txt" | sed 's|^/usr/bin/||' | while read -r b; do
    printf '%s\n' "${PROGRAMS[@]}" | grep -qx -- "$b" || echo "$b"
done >"$OUT/unlisted.txt"
[ -s "$OUT/unlisted.txt" ] && fail "/usr/bin holds programs that are not listed: $(cat "$OUT/unlisted.txt")"
for f in "/usr/share/applications/$APP_ID.desktop" \
    "/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" \
    "/usr/share/metainfo/$APP_ID.metainfo.xml" \
    /usr/share/doc/vestrel/copyright /usr/share/doc/vestrel/changelog.Debian.gz \
    /usr/share/doc/vestrel/README.md /usr/share/doc/vestrel/examples/Vestrel.ini \
    /usr/share/doc/vestrel/examples/log.edi /usr/lib/systemd/system/vestrel-robot.service; do
    grep -qx "$f" "$OUT/contents.txt" || fail "the package lacks $f"
done
# Besides /usr/bin and /usr/share, the robot's systemd unit alone.
grep -v -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/share/' -e '^/usr/lib/$' -e '^/usr/lib/systemd/$' \
    -e '^/usr/lib/systemd/system/$' -e '^/usr/lib/systemd/system/vestrel-robot\.service$' \
    "$OUT/contents.txt" | grep . \
    && fail "the package has files outside /usr/bin and /usr/share (above)"
grep -E '/(tst_|bench_)' "$OUT/contents.txt" && fail "the package carries tests or benchmarks"

# Installed binaries find Qt in the system's folders, never through a RUNPATH.
rm -rf "$OUT/root"
dpkg-deb -x "$DEB" "$OUT/root"
for b in "$OUT"/root/usr/bin/*; do
    if readelf -d "$b" | grep -Eq '\((RUNPATH|RPATH)\)'; then
        fail "$(basename "$b") has a RUNPATH: $(readelf -d "$b" | grep -E 'RUNPATH|RPATH')"
    fi
done

# The menu files the entry under Hamradio, and apropos finds the window and vestrel-qrb by
# "maidenhead".
grep -Eq '^Categories=(.*;)?HamRadio;' "$OUT/root/usr/share/applications/$APP_ID.desktop" \
    || fail "the menu entry is not in the HamRadio category"
for page in vestrel vestrel-qrb; do
    lexgrog "$OUT/root/usr/share/man/man1/$page.1.gz" | grep -qi 'maidenhead locator' \
        || fail "the NAME line of $page(1) does not say 'Maidenhead locator'"
done

# Built with _FORTIFY_SOURCE (Debian's CPPFLAGS): the binaries call glibc's checked variants
# of the buffer functions (__read_chk, __memcpy_chk, ...). And the compilers' .comment notes
# are stripped.
for b in "${PROGRAMS[@]}"; do
    f="$OUT/root/usr/bin/$b"
    readelf --dyn-syms -W "$f" | grep -Eq ' __[a-z_]+_chk(@|$)' \
        || fail "$b calls no checked (_FORTIFY_SOURCE) function: built without -D_FORTIFY_SOURCE=2?"
    readelf -S -W "$f" | grep -q ' \.comment ' && fail "$b keeps its .comment section"
done

# lintian, with every tag shown: errors, warnings and hardening tags (informational) fail.
lintian --display-info --pedantic --fail-on error,warning "$DEB" 2>&1 \
    | grep -v 'running with root privileges' | tee "$OUT/lintian.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings"
grep -q '^[EW]: ' "$OUT/lintian.txt" && fail "lintian reports E: or W: tags"
grep -q '^[A-Z]: [^ ]* [^ ]*: hardening-' "$OUT/lintian.txt" && fail "lintian reports hardening tags"

[ $status -eq 0 ] && echo "the package passes"
exit $status

# SPDX-License-Identifier: MIT
# Sourced by the wine test scripts after they set WINEPREFIX (a folder named "wine" in a build
# folder or a temporary one) and, if they wish, WINE_LOCALE: makes a fresh wine prefix there once per run and keeps one
# wineserver running for the whole run (a program then starts in a fraction of a second instead
# of seconds); the server is stopped when the sourcing script ends.
case "${WINEPREFIX:-}" in
*/wine) ;;
*) echo "wine_prefix.sh: WINEPREFIX must name a folder called wine, not '${WINEPREFIX:-}'" >&2
   exit 1 ;;
esac
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no offer to install Mono or Gecko
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "Making a wine prefix in $WINEPREFIX"
wine_start=$(date +%s)
# WINE_LOCALE (ru_RU.UTF-8) makes the prefix under that locale, as on a Windows of that
# language; the programs run in it are started under the same locale by the caller.
${WINE_LOCALE:+env LANG=$WINE_LOCALE LC_ALL=$WINE_LOCALE} wineboot -i </dev/null >/dev/null 2>&1
# The server that wineboot started ends a few seconds later; then one that stays is started.
wineserver -w
wineserver -p
# Wine's own background programs start with the first program; they must not hold on to the
# pipes of the programs under test, so they start here, on /dev/null.
${WINE_LOCALE:+env LANG=$WINE_LOCALE LC_ALL=$WINE_LOCALE} wine cmd /c exit </dev/null >/dev/null 2>&1
echo "wine prefix ready in $(( $(date +%s) - wine_start )) s"

#!/bin/sh
# SPDX-License-Identifier: MIT
# The robot's systemd unit as systemd reads it (systemd-analyze verify, with the built program
# in place of /usr/bin/vestrel-robot), and the hardening the package promises.
#   unit_check.sh <unit> <program>
set -u
unit=${1:?usage: unit_check.sh <unit> <program>}
program=${2:?}
status=0
for line in DynamicUser=yes StateDirectory=vestrel-robot ProtectSystem=strict NoNewPrivileges=yes \
    PrivateTmp=yes ReadWritePaths=/var/lib/vestrel-robot; do
    grep -qx "$line" "$unit" || { echo "FAIL: the unit lacks $line"; status=1; }
done
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: not verified"; exit $status; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
sed -e "s|/usr/bin/vestrel-robot|$program|" -e 's|^Documentation=.*|Documentation=file:///dev/null|' \
    "$unit" >"$tmp/vestrel-robot.service"
out=$(systemd-analyze verify "$tmp/vestrel-robot.service" 2>&1) || status=1
[ -z "$out" ] || { echo "FAIL: systemd-analyze verify: $out"; status=1; }
[ $status -eq 0 ] && echo "the unit verifies"
exit $status

#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks a manual page as Debian's tools read it: groff with every warning on, for the
# terminal devices man uses, must print nothing, and lexgrog must find its NAME line.
#   check_man_page.sh <page>
set -u
page=${1:?usage: check_man_page.sh <page>}
status=0
for device in utf8 ascii; do
    out=$(groff -ww -z -man -T"$device" "$page" 2>&1)
    if [ -n "$out" ]; then
        echo "groff -T$device warns about $page:"
        echo "$out"
        status=1
    fi
done
lexgrog "$page" || { echo "lexgrog cannot read the NAME line of $page"; status=1; }
exit $status

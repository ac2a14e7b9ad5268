#!/bin/bash
# SPDX-License-Identifier: MIT
# Adds the one-line SPDX licence identifier to every tracked source file that lacks it, in the
# comment syntax of the file's kind: first line, or right after a #! line, an XML declaration
# or a DOCTYPE line. Run from anywhere in the work tree; running it again changes nothing.
set -eu
cd "$(git rev-parse --show-toplevel)"
TAG='SPDX-License-Identifier: MIT'

git ls-files | while IFS= read -r f; do
    case "$f" in
        *.cpp | *.h | *.h.in) line="// $TAG" ;;
        *.sh | *.py | *.cmake | *.cmake.in | */CMakeLists.txt | CMakeLists.txt | Makefile | .ci/*) line="# $TAG" ;;
        *.desktop) line="# $TAG" ;;
        *.1.in) line=".\\\" $TAG" ;;
        *.svg | *.xml.in | *.qrc) line="<!-- $TAG -->" ;;
        *) continue ;;
    esac
    head -n 3 "$f" | grep -q "SPDX-License-Identifier" && continue
    first=$(head -n 1 "$f")
    if [[ "$first" == '#!'* || "$first" == '<?xml'* || "$first" == '<!DOCTYPE'* ]]; then
        { printf '%s\n%s\n' "$first" "$line"; tail -n +2 "$f"; } >"$f.spdx"
    else
        { printf '%s\n' "$line"; cat "$f"; } >"$f.spdx"
    fi
    chmod --reference="$f" "$f.spdx"
    mv "$f.spdx" "$f"
done

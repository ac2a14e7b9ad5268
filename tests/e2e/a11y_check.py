#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads Vestrel's windows the way a screen reader does (AT-SPI) and checks named texts.

  a11y_check.py --pid PID [--timeout S] [NAME=TEXT | NAME^=PREFIX | NAME@=X,Y[ WxH] ...]

Walks the accessible tree of the application with process id PID and collects every
accessible that has a name or a description together with its current text (the text
interface where there is one, else the name). Each NAME=TEXT asks for an accessible whose
name or description is NAME showing exactly TEXT; NAME^=PREFIX one whose text starts
with PREFIX; NAME@=X,Y one whose top left corner is at X,Y on the screen, NAME@=X,Y WxH
one that also is W by H pixels. The tree is read again until every check holds or the
timeout (default 10 s) passes. Prints the table it read last; exits 0 when all checks hold, 1 when one fails,
2 when the application never appears on the bus.
Runs on Debian's own python3 (python3-pyatspi).
"""
import argparse
import sys
import time

import pyatspi


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def collect(acc, rows, depth=0):
    if depth > 30:
        return
    name = acc.name or ""
    description = acc.description or ""
    if name or description:
        text = text_of(acc)
        states = acc.getState()
        try:
            x, y, width, height = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            position = f"{x},{y}"
            extent = f"{x},{y} {width}x{height}"
        except NotImplementedError:
            position = extent = ""
        rows.append({
            "role": acc.getRoleName(),
            "position": position,
            "extent": extent,
            "name": name,
            "description": description,
            "text": name if text is None else text,
            "showing": states.contains(pyatspi.STATE_SHOWING),
        })
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            collect(child, rows, depth + 1)


def matches(row, text, kind):
    """A check's kind: '=' the text is text, '^' it starts with text, '@' the object's top
    left corner is at text ("X,Y") on the screen, or it covers text ("X,Y WxH")."""
    if kind == "@":
        return text in (row["position"], row["extent"])
    return row["text"].startswith(text) if kind == "^" else row["text"] == text


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that left the bus meanwhile
            continue
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("checks", nargs="*")
    args = parser.parse_args()
    checks = []
    for check in args.checks:
        name, sep, text = check.partition("=")
        if not sep:
            parser.error("a check is NAME=TEXT, NAME^=PREFIX or NAME@=X,Y: " + check)
        kind = name[-1] if name.endswith(("^", "@")) else "="
        checks.append((name[:-1] if kind != "=" else name, text, kind))

    deadline = time.monotonic() + args.timeout
    app, rows, failed = None, [], checks
    while True:
        try:
            app = find_app(args.pid)
            if app is not None:
                rows = []
                collect(app, rows)
                failed = [(n, t, k) for n, t, k in checks
                          if not any(n in (r["name"], r["description"]) and matches(r, t, k)
                                     for r in rows)]
                if not failed:
                    break
        except Exception as error:  # the tree changed while it was read: read it again
            print("AT-SPI read failed, retrying:", error, file=sys.stderr)
        if time.monotonic() > deadline:
            break
        time.sleep(0.3)

    if app is None:
        print(f"AT-SPI: no application with pid {args.pid} on the accessibility bus")
        return 2
    print(f"AT-SPI: application '{app.name}' (pid {args.pid}), {len(rows)} named objects:")
    for r in rows:
        shown = "" if r["showing"] else "  [not showing]"
        desc = f" / {r['description']}" if r["description"] else ""
        print(f"  {r['role']:<14} {r['name']!r}{desc}: {r['text']!r} at {r['extent']}{shown}")
    for name, text, kind in failed:
        key = "extent" if kind == "@" else "text"
        seen = [r[key] for r in rows if name in (r["name"], r["description"])]
        wanted = {"^": "start with ", "@": "be on screen at ", "=": "read "}[kind] + repr(text)
        print(f"FAIL: '{name}' should {wanted}; it reads {seen if seen else 'nothing (not found)'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How soon the user's keyboard group is back after the focus leaves Vestrel.

  keyboard_release.py VESTREL_WINDOW OTHER_WINDOW [ROUNDS]

Gives the focus to Vestrel's window and waits for the US English group (1), then moves the
focus to the other window and measures, by polling the X server, how long the user's group
(0) takes to come back. Prints the minimum, median and maximum over the rounds (default 20).
"""
import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xkb_tool import XKB_USE_CORE_KBD, XkbStateRec  # noqa: E402

REVERT_TO_PARENT = 2


def main(argv):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(XkbStateRec)]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        print("cannot open the X display", file=sys.stderr)
        return 2
    vestrel, other = int(argv[1]), int(argv[2])
    rounds = int(argv[3]) if len(argv) > 3 else 20

    def group():
        state = XkbStateRec()
        x11.XkbGetState(dpy, XKB_USE_CORE_KBD, ctypes.byref(state))
        return state.locked_group

    def focus(window):
        x11.XSetInputFocus(dpy, window, REVERT_TO_PARENT, 0)
        x11.XSync(dpy, 0)

    def until(wanted, limit=3.0):
        start = time.monotonic()
        while group() != wanted:
            if time.monotonic() - start > limit:
                return None
            time.sleep(0.0002)
        return (time.monotonic() - start) * 1000

    times = []
    for _ in range(rounds):
        focus(vestrel)
        if until(1) is None:
            print("Vestrel did not lock the US English group", file=sys.stderr)
            return 1
        time.sleep(0.3)
        focus(other)
        times.append(until(0))
        time.sleep(0.2)
    back = sorted(t for t in times if t is not None)
    if not back:
        print(f"the user's group never came back ({rounds} rounds)")
        return 1
    print(f"user's group back in {len(back)} of {rounds} rounds; ms after the focus moved: "
          f"min {back[0]:.1f}, median {back[len(back) // 2]:.1f}, max {back[-1]:.1f}")
    return 0 if len(back) == rounds else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

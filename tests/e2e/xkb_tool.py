#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Keyboard group and raw key helper for the end-to-end test (X display from $DISPLAY).

  xkb_tool.py get            prints the locked keyboard group (0-3)
  xkb_tool.py lock N         locks group N on the core keyboard
  xkb_tool.py keys K [K...]  presses and releases the raw keycodes K through XTest, so the
                             server's current group decides which symbol the program gets
Exits 2 when the display cannot be opened.
"""
import ctypes
import sys
import time

XKB_USE_CORE_KBD = 0x0100


class XkbStateRec(ctypes.Structure):
    _fields_ = [
        ("group", ctypes.c_ubyte),
        ("locked_group", ctypes.c_ubyte),
        ("base_group", ctypes.c_ushort),
        ("latched_group", ctypes.c_ushort),
        ("mods", ctypes.c_ubyte),
        ("base_mods", ctypes.c_ubyte),
        ("latched_mods", ctypes.c_ubyte),
        ("locked_mods", ctypes.c_ubyte),
        ("compat_state", ctypes.c_ubyte),
        ("grab_mods", ctypes.c_ubyte),
        ("compat_grab_mods", ctypes.c_ubyte),
        ("lookup_mods", ctypes.c_ubyte),
        ("compat_lookup_mods", ctypes.c_ubyte),
        ("ptr_buttons", ctypes.c_ushort),
    ]


def main(argv):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(XkbStateRec)]
    x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(None)
    if not dpy:
        print("cannot open the X display", file=sys.stderr)
        return 2
    try:
        if argv[1:2] == ["get"]:
            state = XkbStateRec()
            if x11.XkbGetState(dpy, XKB_USE_CORE_KBD, ctypes.byref(state)) != 0:
                print("XkbGetState failed", file=sys.stderr)
                return 1
            print(state.locked_group)
        elif argv[1:2] == ["lock"] and len(argv) == 3:
            if not x11.XkbLockGroup(dpy, XKB_USE_CORE_KBD, int(argv[2])):
                print("XkbLockGroup failed", file=sys.stderr)
                return 1
            x11.XSync(dpy, 0)
        elif argv[1:2] == ["keys"]:
            xtst = ctypes.CDLL("libXtst.so.6")
            xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_ulong]
            for code in argv[2:]:
                for down in (1, 0):
                    xtst.XTestFakeKeyEvent(dpy, int(code), down, 0)
                    x11.XSync(dpy, 0)
                    time.sleep(0.03)
        else:
            print(__doc__, file=sys.stderr)
            return 64
        return 0
    finally:
        x11.XCloseDisplay(dpy)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

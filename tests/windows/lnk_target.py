#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints what a Windows shortcut (.lnk, the Shell Link format) starts, as Explorer would:
its target's path on the first line, its arguments on the second, its working folder on the
third (empty lines where it has none).

  lnk_target.py FILE.lnk
Exits 1 when the file is no shell link.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = (
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20)
IS_UNICODE = 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def parse(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                unicode_offset = struct.unpack_from("<I", data, pos + 0x1C)[0]
                end = data.index(b"\0\0", pos + unicode_offset)
                end += (end - pos - unicode_offset) % 2
                target = data[pos + unicode_offset:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", pos + base_offset)
                target = data[pos + base_offset:end].decode("mbcs" if sys.platform == "win32"
                                                              else "latin-1")
        pos += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            if flags & IS_UNICODE:
                strings[flag] = data[pos:pos + 2 * count].decode("utf-16-le")
                pos += 2 * count
            else:
                strings[flag] = data[pos:pos + count].decode("latin-1")
                pos += count
    return tuple(s.rstrip("\0") for s in (target, strings.get(HAS_ARGUMENTS, ""),
                                            strings.get(HAS_WORKING_DIR, "")))


def main(argv):
    try:
        with open(argv[1], "rb") as f:
            target, arguments, folder = parse(f.read())
    except (OSError, ValueError, struct.error, IndexError) as e:
        print(f"lnk_target.py: {argv[1]}: {e}", file=sys.stderr)
        return 1
    print(target)
    print(arguments)
    print(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

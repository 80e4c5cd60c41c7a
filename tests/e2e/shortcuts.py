"""Reads Windows shortcut files (.lnk, the shell link format): where the
shortcut points and which folder the program starts in."""

import struct
from dataclasses import dataclass

HEADER_SIZE = 0x4C
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
IS_UNICODE = 0x80
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01


@dataclass
class Shortcut:
    target: str
    working_dir: str


def _c_string(data, offset):
    end = data.index(b"\0", offset)
    return data[offset:end].decode("latin-1")


def read_shortcut(path):
    data = path.read_bytes()
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data)[0] != HEADER_SIZE:
        raise ValueError(f"{path} is not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, offset)
        if info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            target = _c_string(data, offset + base_offset)
        offset += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            offset += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[offset:offset + count * width]
            # Some writers count the terminating zero too.
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "latin-1").split("\0")[0]
            offset += count * width
    return Shortcut(target=target, working_dir=strings.get(HAS_WORKING_DIR, ""))

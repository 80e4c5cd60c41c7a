"""Counts the opens of files in one folder through inotify: a sound played
by NUV.EXE under Wine (which has no sound card here) still shows as its
.wav file being opened."""

import ctypes
import ctypes.util
import os
import select
import struct

IN_OPEN = 0x20
IN_NONBLOCK = 0o4000
EVENT_HEAD = struct.Struct("iIII")  # watch, mask, cookie, name length

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)


class FileOpens:
    """Watches `folder` from now on; count(name) tells how often that file
    was opened since. Close it with close() or a with block."""

    def __init__(self, folder):
        self._fd = _libc.inotify_init1(IN_NONBLOCK)
        if self._fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self._fd, os.fsencode(folder), IN_OPEN) < 0:
            os.close(self._fd)
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self._opens = {}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        os.close(self._fd)

    def _drain(self):
        while select.select([self._fd], [], [], 0)[0]:
            data = os.read(self._fd, 65536)
            offset = 0
            while offset < len(data):
                _, mask, _, length = EVENT_HEAD.unpack_from(data, offset)
                offset += EVENT_HEAD.size
                name = data[offset:offset + length].rstrip(b"\0").decode("latin-1").lower()
                offset += length
                if mask & IN_OPEN:
                    self._opens[name] = self._opens.get(name, 0) + 1

    def count(self, name):
        self._drain()
        return self._opens.get(name.lower(), 0)

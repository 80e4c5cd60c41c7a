"""The moments a received file is created and closed at its full size, taken
from the kernel's file notifications (inotify) as they happen, so that a
transfer is timed without polling the receiving program."""

import ctypes
import os
import select
import struct
import time

IN_CLOSE_WRITE = 0x00000008
IN_CREATE = 0x00000100
IN_CLOEXEC = 0o2000000
EVENT_HEADER = struct.Struct("iIII")  # watch, mask, cookie, length of the name


class FileArrival:
    """Watches `folder` for the file `name` of `size` bytes. `wait()` returns
    the seconds from its creation to the first close of a writer that left
    it whole in size."""

    def __init__(self, folder, name, size):
        self.path = folder / name
        self.name, self.size = name.encode(), size
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(IN_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, str(folder).encode(), IN_CREATE | IN_CLOSE_WRITE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify on {folder}")
        self.created = None

    def close(self):
        os.close(self.fd)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _events(self, timeout):
        """(monotonic time read, mask) of the events for the file."""
        if not select.select([self.fd], [], [], timeout)[0]:
            raise AssertionError(f"after {timeout:g} s: {self.path} was not written whole "
                                 f"({self.path.stat().st_size if self.path.exists() else 'no'} bytes)")
        when = time.perf_counter()
        data = os.read(self.fd, 1 << 16)
        at = 0
        while at < len(data):
            _, mask, _, length = EVENT_HEADER.unpack_from(data, at)
            name = data[at + EVENT_HEADER.size:at + EVENT_HEADER.size + length].rstrip(b"\0")
            at += EVENT_HEADER.size + length
            if name == self.name:
                yield when, mask

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            for when, mask in self._events(max(0.0, deadline - time.monotonic())):
                if mask & IN_CREATE and self.created is None:
                    self.created = when
                if mask & IN_CLOSE_WRITE and self.created is not None and self.path.stat().st_size == self.size:
                    return when - self.created

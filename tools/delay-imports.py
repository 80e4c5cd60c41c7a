#!/usr/bin/env python3
"""Prints "BINARY DLL FUNCTION" for every function a 32-bit Windows binary
delay-imports, as tools/check-imports.sh lists the ordinary imports.

A linker that fills the delay-import directory of the PE header points at
the descriptors; GNU ld leaves it empty for the delay-import libraries of
dlltool (tools/delay-import-lib.sh), whose descriptors lie among the code.
Those are found by their shape: attributes 1 (addresses relative to the
image), a DLL name, module handle, address table and name table inside the
image, and the three fields dlltool never sets zero. A binary whose delay
imports this cannot read fails the check rather than passing unseen, and so
does one whose address table holds an empty entry: that call would jump to
address 0 (what GNU ld leaves when it drops a delay-load stub,
cmake/delay-imports.cmake).
Usage: delay-imports.py BINARY...
"""
import os
import re
import struct
import sys

DESCRIPTOR = struct.Struct("<8I")
DLL_NAME = re.compile(rb"[A-Za-z0-9_.-]+\.(dll|drv)\Z", re.IGNORECASE)
DELAY_IMPORT_DIRECTORY = 13
DISCARDABLE = 0x02000000
ATTRIBUTES_RVA = re.compile(rb"\x01\0\0\0", re.DOTALL)


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a Windows binary")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit binary")
        self.base = struct.unpack_from("<I", data, optional + 28)[0]
        self.size = struct.unpack_from("<I", data, optional + 56)[0]
        directories = struct.unpack_from("<I", data, optional + 92)[0]
        self.delay_directory = (0, 0)
        if directories > DELAY_IMPORT_DIRECTORY:
            self.delay_directory = struct.unpack_from("<2I", data, optional + 96 + 8 * DELAY_IMPORT_DIRECTORY)
        self.sections = []
        for i in range(sections):
            virtual_size, address, raw_size, raw = struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i)
            flags = struct.unpack_from("<I", data, optional + optional_size + 40 * i + 36)[0]
            self.sections.append((flags, address, max(virtual_size, raw_size), raw, raw_size))

    def offset(self, rva):
        """The file offset of an address relative to the image, or None."""
        for _, address, size, raw, raw_size in self.sections:
            if address <= rva < address + size:
                return raw + rva - address if rva - address < raw_size else None
        return None

    def dword(self, rva):
        at = self.offset(rva)
        return None if at is None or at + 4 > len(self.data) else struct.unpack_from("<I", self.data, at)[0]

    def text(self, rva, limit=256):
        at = self.offset(rva)
        if at is None:
            return None
        end = self.data.find(b"\0", at, at + limit)
        return None if end < 0 else self.data[at:end]

    def descriptor_at(self, at):
        """(DLL name, name table address) if a descriptor lies at file offset at."""
        attributes, name, module, iat, names, bound, unload, stamp = DESCRIPTOR.unpack_from(self.data, at)
        if attributes != 1 or bound or unload or stamp:
            return None
        if not all(0 < rva < self.size and self.offset(rva) is not None for rva in (name, module, iat, names)):
            return None
        dll = self.text(name)
        if dll is None or not DLL_NAME.match(dll):
            return None
        return dll.decode().lower(), names, iat

    def descriptors(self):
        rva, size = self.delay_directory
        if rva:
            at = self.offset(rva)
            while at is not None and at + DESCRIPTOR.size <= len(self.data) and any(DESCRIPTOR.unpack_from(self.data, at)):
                found = self.descriptor_at(at)
                if found is None:
                    raise ValueError("unreadable delay-import directory")
                yield found
                at += DESCRIPTOR.size
            return
        for flags, _, _, raw, raw_size in self.sections:
            if flags & DISCARDABLE:
                continue  # debugging information and relocations
            end = raw + raw_size - DESCRIPTOR.size
            for candidate in ATTRIBUTES_RVA.finditer(self.data, raw, end + 4):
                at = candidate.start()
                if (at - raw) % 4 == 0 and at <= end:
                    found = self.descriptor_at(at)
                    if found:
                        yield found

    def functions(self, names, iat):
        """The functions of one name table: by name, or "#ordinal"."""
        while True:
            entry = self.dword(names)
            stub = self.dword(iat)
            if entry is None:
                raise ValueError("delay-import name table outside the image")
            if entry == 0:
                return
            if stub is None or not 0 < stub - self.base < self.size:
                raise ValueError("a delay-imported function without its loading stub")
            if entry & 0x80000000:
                yield "#%d" % (entry & 0xFFFF)
            else:
                name = self.text(entry + 2)
                if not name:
                    raise ValueError("unreadable delay-imported name")
                yield name.decode()
            names += 4
            iat += 4


def main(paths):
    status = 0
    for path in paths:
        try:
            with open(path, "rb") as binary:
                image = Image(binary.read())
            for dll, names, iat in image.descriptors():
                for function in image.functions(names, iat):
                    print(os.path.basename(path), dll, function)
        except (ValueError, struct.error) as error:
            print("%s: %s" % (path, error), file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

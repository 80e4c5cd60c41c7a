#!/usr/bin/env python3
"""Archives for the extraction tests, written into the folder given.

good.zip comes from Debian's zip tool (an independent writer): a stored text,
a deflated binary in a sub-folder. The others are built with Python's zipfile
because zip refuses to write the names they carry."""
import os
import subprocess
import sys
import tempfile
import zipfile

out = os.path.abspath(sys.argv[1])
os.makedirs(out, exist_ok=True)

with tempfile.TemporaryDirectory() as src:
    os.makedirs(os.path.join(src, "data"))
    with open(os.path.join(src, "readme.txt"), "w", newline="") as f:
        f.write("new readme\r\n")
    with open(os.path.join(src, "data", "big.bin"), "wb") as f:
        f.write(bytes(range(256)) * 64)
    good = os.path.join(out, "good.zip")
    if os.path.exists(good):
        os.remove(good)
    subprocess.run(["zip", "-q", "-r", "-n", ".txt", good, "readme.txt", "data"], cwd=src, check=True)

with zipfile.ZipFile(os.path.join(out, "hostile.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["../escape.txt", "/absolute.txt", "C:drive.txt", "sub/../../up.txt", "ok.txt"]:
        z.writestr(zipfile.ZipInfo(name), "payload of " + name)

corrupt = os.path.join(out, "corrupt.zip")
with zipfile.ZipFile(corrupt, "w", zipfile.ZIP_STORED) as z:
    z.writestr("first.txt", "first file, intact")
    z.writestr("second.txt", "second file, damaged")
data = bytearray(open(corrupt, "rb").read())
data[data.index(b"damaged")] ^= 0xff
open(corrupt, "wb").write(data)

good_bytes = open(good, "rb").read()
open(os.path.join(out, "truncated.zip"), "wb").write(good_bytes[: len(good_bytes) // 2])

# An entry claiming far more than its packed bytes could ever inflate to: a
# reader that makes room for the claim first asks for gigabytes.
claims = os.path.join(out, "claims.zip")
with zipfile.ZipFile(claims, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("claims.txt", "a few bytes")
    z.writestr("ok.txt", "intact")
data = bytearray(open(claims, "rb").read())
huge = (0xFFFFFFF0).to_bytes(4, "little")
local = data.index(b"PK\x03\x04")
data[local + 22:local + 26] = huge
central = data.index(b"PK\x01\x02")
data[central + 24:central + 28] = huge
open(claims, "wb").write(data)

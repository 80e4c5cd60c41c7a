"""Signed updates for patchcore_test, made by the openssl command and not by
nuvpatchd, so that the patcher's check is tried against an outside signer.
Usage: make_update_fixtures.py FOLDER"""

import io
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

MAGIC = b"NUVPSIG1"
CLIENT, PATCHER = 1, 2


def openssl(*args, data=None):
    return subprocess.run(["openssl", *args], input=data, check=True, capture_output=True).stdout


def key_pair(folder, name):
    private = folder / f"{name}-private.pem"
    if not private.exists():
        openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", str(private))
    (folder / f"{name}-public.pem").write_bytes(openssl("pkey", "-in", str(private), "-pubout"))
    return private


def signed(archive, kind, build, private):
    head = MAGIC + struct.pack("<III", kind, build, len(archive))
    signature = openssl("dgst", "-sha256", "-sign", str(private), data=head + archive)
    return archive + signature + struct.pack("<IIII", kind, build, len(archive), len(signature)) + MAGIC


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    a, b = key_pair(folder, "a"), key_pair(folder, "b")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("readme.txt", "new readme\r\n")
    archive = buffer.getvalue()
    (folder / "update.zip").write_bytes(archive)
    (folder / "client-154.bin").write_bytes(signed(archive, CLIENT, 154, a))
    (folder / "patcher-38.bin").write_bytes(signed(archive, PATCHER, 38, a))
    (folder / "client-154-key-b.bin").write_bytes(signed(archive, CLIENT, 154, b))


if __name__ == "__main__":
    main(sys.argv[1])

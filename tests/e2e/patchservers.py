"""The update path's servers for end-to-end tests: a real HTTP server for
"/Servers.txt" and nuvpatchd on port 2670, both on a fresh loopback address.
Archives are signed with the build's development key unless a test asks
otherwise."""

import http.server
import os
import struct
import subprocess
import threading
from pathlib import Path

from nuvdriver import build_dir, stop_process, wait_for
from servers import FrameServer, fresh_loopback_address, frame

PATCH_PORT = 2670


def nuvpatchd_path():
    return Path(os.environ.get("NUVPATCHD", build_dir() / "host" / "server" / "nuvpatchd"))


def dev_private_key():
    """The key pair the build made for NUVPatch.exe when no operator key was given."""
    return build_dir() / "win" / "patch-key" / "dev-private.pem"


def sign_update(archive, out, build, kind="client", key=None):
    """`archive` signed by nuvpatchd sign into `out`."""
    subprocess.run([str(nuvpatchd_path()), "sign", "--key", str(key or dev_private_key()), "--build", str(build),
                    "--kind", kind, "--archive", str(archive), "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return Path(out)


def make_key_pair(folder):
    """A key pair of another operator; the private key's path."""
    private = Path(folder) / "other-private.pem"
    subprocess.run([str(nuvpatchd_path()), "keygen", "--private", str(private), "--public",
                    str(Path(folder) / "other-public.pem"), "--bits", "2048"], check=True, stdout=subprocess.DEVNULL)
    return private


class WebServer:
    """Serves the files of `folder` over HTTP on `address`, any free port."""

    def __init__(self, folder, address):
        handler = lambda *a: http.server.SimpleHTTPRequestHandler(*a, directory=str(folder))
        self._server = http.server.ThreadingHTTPServer((address, 0), handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()


class PatchServers:
    """Servers.txt with `servers_txt` and nuvpatchd serving `archive`, signed
    as a newer client update (or, with `patcher_build`, as that patcher's
    update) unless `signed` is False; with `stall`, a patch server that
    announces `size` and then sends nothing; with neither, no patch server at
    all. `limits` are further nuvpatchd options."""

    def __init__(self, folder, servers_txt, archive, size=None, patcher_build=None, stall=False, signed=True,
                 limits=()):
        self.folder = Path(folder)
        self.address = fresh_loopback_address()
        web = self.folder / "web"
        web.mkdir(parents=True, exist_ok=True)
        (web / "Servers.txt").write_text(servers_txt.replace("{address}", self.address))
        self.web = WebServer(web, self.address)
        self.log_path = self.folder / "nuvpatchd.log"
        self._process = None
        self._stalled = None
        if stall:
            self._stalled = FrameServer(self.address, PATCH_PORT,
                                        {1065: frame(1070), 1080: frame(1090, struct.pack("<I", size))})
        if archive is not None and not stall:
            if signed:
                kind, build = ("patcher", patcher_build) if patcher_build else ("client", 154)
                archive = sign_update(archive, self.folder / "signed-update", build, kind)
            self._start_nuvpatchd(archive, size, patcher_build, limits)

    def _start_nuvpatchd(self, archive, size, patcher_build, limits):
        args = [str(nuvpatchd_path()), "--archive", str(archive), "--listen", self.address,
                "--port", str(PATCH_PORT), *limits]
        if size is not None:
            args += ["--size", str(size)]
        if patcher_build is not None:
            args += ["--patcher-build", str(patcher_build)]
        with open(self.log_path, "ab") as log:
            self._process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        wait_for(lambda: "serving" in self.log() or self._process.poll() is not None, 15,
                 lambda: f"nuvpatchd did not start: {self.log()}")

    def ini(self, host=None):
        """The [Patch] settings that point a patcher at these servers (or,
        given a host, at that one for the patch)."""
        return (f"[Patch]\r\nHost={host or self.address}\r\nWeb={self.address}\r\n"
                f"WebPort={self.web.port}\r\n")

    def log(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    def stop(self):
        if self._process:
            stop_process(self._process)
        if self._stalled:
            self._stalled.stop()
        self.web.stop()

"""The update path's servers for end-to-end tests: a real HTTP server for
"/Servers.txt" and nuvpatchd on port 2670, both on a fresh loopback address."""

import http.server
import os
import subprocess
import threading
from pathlib import Path

from nuvdriver import build_dir, stop_process, wait_for
from servers import fresh_loopback_address

PATCH_PORT = 2670


def nuvpatchd_path():
    return Path(os.environ.get("NUVPATCHD", build_dir() / "host" / "server" / "nuvpatchd"))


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
    """Servers.txt with `servers_txt` and nuvpatchd serving `archive`."""

    def __init__(self, folder, servers_txt, archive, size=None, patcher_build=None):
        self.folder = Path(folder)
        self.address = fresh_loopback_address()
        web = self.folder / "web"
        web.mkdir(parents=True, exist_ok=True)
        (web / "Servers.txt").write_text(servers_txt.replace("{address}", self.address))
        self.web = WebServer(web, self.address)
        args = [str(nuvpatchd_path()), "--archive", str(archive), "--listen", self.address,
                "--port", str(PATCH_PORT)]
        if size is not None:
            args += ["--size", str(size)]
        if patcher_build is not None:
            args += ["--patcher-build", str(patcher_build)]
        self.log_path = self.folder / "nuvpatchd.log"
        with open(self.log_path, "ab") as log:
            self._process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        wait_for(lambda: "serving" in self.log() or self._process.poll() is not None, 15,
                 lambda: f"nuvpatchd did not start: {self.log()}")

    def ini(self):
        """The [Patch] settings that point a patcher at these servers."""
        return f"[Patch]\r\nHost={self.address}\r\nWeb={self.address}\r\nWebPort={self.web.port}\r\n"

    def log(self):
        return self.log_path.read_text(errors="replace") if self.log_path.exists() else ""

    def stop(self):
        stop_process(self._process)
        self.web.stop()

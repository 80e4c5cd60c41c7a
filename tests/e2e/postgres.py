"""A throwaway PostgreSQL cluster for the tests of several nuvd nodes on one
database, made and removed by tools/pg-cluster.sh."""

import subprocess
import tempfile
from pathlib import Path

from required import without

SCRIPT = Path(__file__).resolve().parents[2] / "tools" / "pg-cluster.sh"
NOT_INSTALLED = 3


class PostgresCluster:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="nuv-e2e-pg-", dir="/tmp")
        done = subprocess.run([str(SCRIPT), "start", self.folder], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=120)
        if done.returncode == NOT_INSTALLED:
            Path(self.folder).rmdir()
            without("PostgreSQL server programs not installed (Debian package postgresql)")
        if done.returncode != 0:
            self.stop()
            raise AssertionError(f"PostgreSQL did not start: {done.stderr.strip()}")
        self.conninfo = done.stdout.strip()

    def stop(self):
        subprocess.run([str(SCRIPT), "stop", self.folder], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)

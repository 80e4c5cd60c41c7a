#!/usr/bin/env python3
"""Times the scanner over 500 Quake II test servers (a fifth silent, the rest
answering after 5 to 50 ms) with "prq" 1, "pto" 1 and "psc" 10 and 50, and
qstat over the same list with the same concurrency and wait, in the same run.
Builds nothing: build the client tree first.
Usage: bench/scanner.py [BUILD_DIR]"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from q2servers import Q2Servers, varied_servers  # noqa: E402
from benchrow import bench_row  # noqa: E402

THREADS = (10, 50)


def run_scanner(build, work):
    for dll in (build / "win" / "bin").glob("*.dll"):
        shutil.copy(dll, work)
    shutil.copy(build / "win" / "bin" / "scanner_bench.exe", work)
    env = dict(os.environ, NUV_BUILD=str(build))
    out = subprocess.run([str(REPO / "tools" / "wine-run"), str(work / "scanner_bench.exe")]
                         + [str(n) for n in THREADS],
                         cwd=work, env=env, capture_output=True, text=True, check=True).stdout
    seconds = {}
    for line in out.splitlines():
        print(line)
        if line.startswith("scanner psc="):
            fields = dict(f.split("=") for f in line.split()[1:])
            seconds[int(fields["psc"])] = float(fields["seconds"])
    return seconds


def run_qstat(ports, threads):
    # One request and a one-second wait for each server: qstat waits twice
    # its interval after its last try.
    args = ["quakestat", "-retry", "1", "-interval", "0.5", "-maxsim", str(threads), "-raw", "\t"]
    for port in ports:
        args += ["-q2s", f"127.0.0.1:{port}"]
    start = time.monotonic()
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    seconds = time.monotonic() - start
    timeouts = sum(1 for line in out.splitlines() if line.endswith("\tTIMEOUT"))
    print(f"qstat maxsim={threads} timedout={timeouts} seconds={seconds:.2f}")
    return seconds


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build").resolve()
    if not (build / "win" / "bin" / "scanner_bench.exe").exists():
        sys.exit(f"missing {build}/win/bin/scanner_bench.exe: build the client tree first")
    with tempfile.TemporaryDirectory(prefix="nuv-scan-") as folder, \
            Q2Servers(varied_servers(500, silent_share=0.2)) as servers:
        work = Path(folder)
        servers.write_list(work / "q2serv.txt")
        print(f"{len(servers.ports)} servers, {sum(s.silent for s in servers.servers_wanted)} silent")
        ours = run_scanner(build, work)
        for threads in THREADS:
            theirs = run_qstat(servers.ports, threads)
            print(f"psc {threads}: scanner {ours[threads]:.2f} s, qstat {theirs:.2f} s, "
                  f"ratio {ours[threads] / theirs:.2f}")
            bench_row(f"scan 500 servers, {threads} at once", ours[threads], "qstat", theirs, "s")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs every benchmark (`make bench`) and prints one table: each figure
beside the baseline measured in the same run, and their ratio.

A benchmark reports its figures as "BENCH" lines (bench/BenchRow.h,
bench/benchrow.py); everything else it prints goes to its log under
$NUV_BUILD/bench-logs. To add a benchmark, add a line to BENCHMARKS.
Usage: NUV_BUILD=build NUV_DIST=build/dist python3 bench/all.py [NAME...]
"""

import os
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"  # Debian's, with what the end-to-end rig imports


def benchmarks(build):
    """(name, command, what it needs) in the order they run."""
    return [
        # Rounds of 40,000 messages: long enough that a round is not over
        # within one slice of the machine's other load.
        ("nuvd", [HERE / "run.sh", build / "host", "--clients", "2000", "--messages", "20"], "host tree"),
        ("nodes", [HERE / "run.sh", build / "host", "--two-nodes", "--clients", "2000"], "host tree, PostgreSQL"),
        # Past one process's descriptor limit: several nodes and driver processes.
        ("fleet", [HERE / "run.sh", build / "host", "--fleet", "3", "--clients", "50000"], "host tree, PostgreSQL"),
        ("paint", [HERE / "paint.sh", build], "client tree, Wine"),
        ("roster", [HERE / "roster.sh", build], "client tree, Wine"),
        ("startup", [HERE / "startup.sh", build], "client tree, dist, Wine"),
        ("scanner", [PYTHON, HERE / "scanner.py", build], "client tree, Wine, qstat"),
        ("chat", [PYTHON, HERE / "chat_latency.py"], "dist, Wine, root"),
        ("chatbox", [HERE / "chatbox.sh", build], "client tree, Wine"),
        ("file", [PYTHON, HERE / "file_throughput.py"], "dist, Wine, root"),
        ("window", [PYTHON, HERE / "windowed_throughput.py"], "dist, Wine, root"),
    ]


def parse_row(line):
    """A BENCH line -> (figure, value, baseline, baseline value, unit)."""
    _, figure, value, baseline, baseline_value, unit = line.rstrip("\n").split("\t")
    return figure, float(value), baseline, float(baseline_value), unit


def run(name, command, log_path):
    """Runs one benchmark with its output to its log; returns its rows and
    whether it succeeded."""
    rows = []
    with open(log_path, "w") as log:
        process = subprocess.Popen([str(part) for part in command], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True)
        for line in process.stdout:
            log.write(line)
            log.flush()
            if line.startswith("BENCH\t"):
                rows.append(parse_row(line))
        process.wait()
    return rows, process.returncode == 0


def number(value):
    return f"{value:.4g}" if abs(value) < 1e4 else f"{value:.0f}"


def print_table(results):
    header = ("benchmark", "figure", "value", "baseline", "baseline value", "ratio")
    lines = [header]
    for name, rows, ok in results:
        if not ok:
            lines.append((name, "FAILED (see its log)", "", "", "", ""))
        for figure, value, baseline, baseline_value, unit in rows:
            ratio = f"{value / baseline_value:.3g}" if baseline_value else "-"
            lines.append((name, figure, f"{number(value)} {unit}", baseline,
                          f"{number(baseline_value)} {unit}", ratio))
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for i, line in enumerate(lines):
        print("  ".join(cell.rjust(w) if col in (2, 4, 5) else cell.ljust(w)
                        for col, (cell, w) in enumerate(zip(line, widths))).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))


def main():
    build = Path(os.environ.get("NUV_BUILD", HERE.parent / "build")).resolve()
    logs = build / "bench-logs"
    logs.mkdir(parents=True, exist_ok=True)
    chosen = set(sys.argv[1:])
    table = benchmarks(build)
    unknown = chosen - {name for name, _, _ in table}
    if unknown:
        sys.exit(f"unknown benchmarks {sorted(unknown)}; there are {[name for name, _, _ in table]}")
    results = []
    for name, command, needs in table:
        if chosen and name not in chosen:
            continue
        print(f"== {name} ({needs}) ...", end="", flush=True)
        start = time.monotonic()
        rows, ok = run(name, command, logs / f"{name}.log")
        print(f" {'done' if ok else 'FAILED'} in {time.monotonic() - start:.0f} s, log {logs / name}.log")
        results.append((name, rows, ok))
    print()
    print_table(results)
    return 0 if all(ok for _, _, ok in results) else 1


if __name__ == "__main__":
    sys.exit(main())

"""One line per figure for bench/all.py (the Python side of BenchRow.h):
the figure, its value, the baseline measured in the same run, its value and
the unit, tab-separated after the word "BENCH"."""


def bench_row(figure, value, baseline, baseline_value, unit):
    print(f"BENCH\t{figure}\t{value:.6g}\t{baseline}\t{baseline_value:.6g}\t{unit}", flush=True)

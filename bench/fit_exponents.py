#!/usr/bin/env python3
"""Growth exponents of benchmark series.

Reads the JSON of a Google Benchmark run (--benchmark_out=FILE
--benchmark_out_format=json) and prints, for each benchmark family, its runs
and the least-squares slope of log(time) over log(size): 1.0 is linear.
The size of a run is its "size" counter when the benchmark sets one (the
closed-world series counts statements, not places), else its first argument.
"""

import json
import math
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    series = defaultdict(list)
    for run in runs:
        if run.get("run_type") != "iteration" or "/" not in run["name"]:
            continue
        family, argument = run["name"].split("/")[:2]
        size = run.get("size") or float(argument)
        seconds = run["cpu_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        series[family].append((float(size), seconds, run.get("peak_bytes")))
    print("| series | size | cpu time (s) | peak memory (MB) | exponent |")
    print("|---|---|---|---|---|")
    for family, points in series.items():
        points.sort()
        exponent = ""
        if len(points) > 1:
            xs = [math.log(p[0]) for p in points]
            ys = [math.log(max(p[1], 1e-9)) for p in points]
            mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
            exponent = "%.2f" % (
                sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs))
        for i, (size, seconds, peak) in enumerate(points):
            memory = "" if peak is None else "%.1f" % (peak / 1e6)
            print("| %s | %d | %.3f | %s | %s |" % (
                family, size, seconds, memory, exponent if i == len(points) - 1 else ""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: %s BENCHMARK_OUTPUT.json" % sys.argv[0])
    try:
        main(sys.argv[1])
    except (OSError, ValueError, KeyError) as error:
        sys.exit("%s: cannot read %s: %s" % (sys.argv[0], sys.argv[1], error))

#!/usr/bin/env python3
"""Benchmark of the fit of a layout to a scanned blank.

Builds a Release tree (build/release-bench) unless --build names another, and
runs bench_scan_fit: reading a 300 dpi JPEG scan, finding the sheet on it,
straightening it and fitting the lines of one spread, each spread once the
sheet's size and once on a larger dark canvas (median over the runs).
Target: the fit of one spread under 1 s.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import release_blanker  # noqa: E402


def main():
    args, build, _ = release_blanker(__doc__, ["blanker", "bench_scan_fit", "blanker_data"], runs=7)
    return subprocess.run([os.path.join(build, "bench", "bench_scan_fit"), "--runs", str(args.runs)]).returncode


if __name__ == "__main__":
    sys.exit(main())

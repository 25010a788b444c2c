#!/usr/bin/env python3
"""Benchmark of the print journal.

Builds a Release tree (build/release-bench) unless it is there and runs
bench_journal: a journal of 100,000 sheets is opened (with its integrity
check), filtered (one group and a quarter; a name in the whole journal;
everything) and the filter's records exported to .xlsx and CSV.
Target: open + filter + export under 1 s.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import release_blanker  # noqa: E402


def main():
    args, build, _ = release_blanker(__doc__, ["bench_journal"], runs=5)
    return subprocess.run([os.path.join(build, "bench", "bench_journal"), "100000", str(args.runs)]).returncode


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Benchmark of the check of a whole group before printing.

Builds a Release tree (build/release-bench) unless it is there, and measures
`blanker check` of the large sheet (1000 graduates, 4 state-attestation
components, 60 subjects): median wall time and peak memory of the whole
process, table and JSON output.
Target: under 1 s and 100 MB.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402



def main():
    args, build, blanker = release_blanker(__doc__, ["blanker", "bench_sheet", "blanker_data"], runs=5)
    sheet = os.path.join(build, "bench", "large-1000.xlsx")
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, BLANKER_USER_DIR=tmp)
        env.pop("DISPLAY", None)
        print(f"{'blanker check, 1000 graduates, 60 subjects':45} {'median s':>9} {'peak MB':>9}")
        for label, extra in (("table", []), ("--json", ["--json"])):
            # Exit status 1 (errors found) is a result here, not a failure.
            result = measure([blanker, "check", sheet] + extra, args.runs, env=env, ok_status=(0, 1))
            if result is None:
                print(f"  {label:43} failed")
                return 1
            seconds, peak = result
            flag = "" if seconds < 1 and peak < 100 else "  (over target)"
            print(f"  {label:43} {seconds:9.2f} {peak:9.1f}{flag}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

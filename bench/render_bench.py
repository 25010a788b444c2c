#!/usr/bin/env python3
"""Benchmark of the page rendering, in one run.

Builds a Release tree (build/release-bench) unless --blanker is given, and
measures:
  - `blanker pdf` of the large sheet (1000 graduates, 60 subjects), both
    spreads (2000 pages), without and with the blank: median wall time and
    peak memory of the whole process;
  - bench_render: redrawing one spread (blank and data) into a preview image
    at zoom 2.0, median over 200 runs, each spread of both default layouts.
Targets: the PDF under 10 s and 300 MB; a redraw under 20 ms median.
For scale: gLabels' batch command (glabels-3-batch) merges 1000 records of a
40-field page into a PDF in 18.8 s with 6 GB peak memory on the same machine.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402



def main():
    args, build, blanker = release_blanker(__doc__, ["blanker", "bench_sheet", "bench_render", "blanker_data"], runs=3)
    sheet = os.path.join(build, "bench", "large-1000.xlsx")
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, BLANKER_USER_DIR=tmp)
        env.pop("DISPLAY", None)
        out = os.path.join(tmp, "large.pdf")
        print(f"{'blanker pdf, 1000 graduates, 2000 pages':45} {'median s':>9} {'peak MB':>9}")
        for label, extra in (("data only", []), ("with the blank", ["--with-blank"])):
            result = measure([blanker, "pdf", sheet, "-o", out] + extra, args.runs, env=env)
            if result is None:
                print(f"  {label:43} failed")
                return 1
            seconds, peak = result
            flag = "" if seconds < 10 and peak < 300 else "  (over target)"
            print(f"  {label:43} {seconds:9.2f} {peak:9.1f}{flag}  {os.path.getsize(out) / 1e6:.1f} MB file")
        print()
        sys.stdout.flush()
        subprocess.run([os.path.join(build, "bench", "bench_render"), sheet, "--zoom", "2.0", "--runs", "200"],
                       check=True, env=env)
    return 0


if __name__ == "__main__":
    sys.exit(main())

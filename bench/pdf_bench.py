#!/usr/bin/env python3
"""Benchmark of `blanker pdf` with several grade sheets in one run.

Builds a Release tree (build/release-bench) unless it is there, generates a
sheet of 100 graduates (4 state-attestation components, 60 subjects) and
copies it to ten names, then measures, as median wall time and peak memory of
the whole process:
  - ten sheets, both spreads, into one folder (ten PDFs, 2000 pages);
  - the same ten sheets merged into one file with --merge;
  - for comparison, ten runs of one sheet each, one after another.
Target: the folder under 5 s.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402

SHEETS = 10
GRADUATES = 100


def main():
    args, build, blanker = release_blanker(__doc__, ["blanker", "make_sheets", "blanker_data"], runs=3)
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, BLANKER_USER_DIR=os.path.join(tmp, "user"))
        env.pop("DISPLAY", None)
        first = os.path.join(tmp, "КН-01.xlsx")
        subprocess.run([os.path.join(build, "tools", "make_sheets"), "large", first, str(GRADUATES), "4", "60"],
                       check=True, stdout=subprocess.DEVNULL)
        sheets = [first]
        for i in range(2, SHEETS + 1):
            sheets.append(os.path.join(tmp, f"КН-{i:02}.xlsx"))
            shutil.copyfile(first, sheets[-1])
        folder = os.path.join(tmp, "out") + "/"
        separate = "; ".join(f"{shlex.quote(blanker)} pdf {shlex.quote(s)} -o {shlex.quote(s + '.pdf')}"
                             for s in sheets)
        cases = (
            ("into a folder", [blanker, "pdf", *sheets, "-o", folder], True),
            ("--merge into one file", [blanker, "pdf", *sheets, "--merge", "-o", os.path.join(tmp, "all.pdf")], True),
            ("ten runs of one sheet (for comparison)", ["sh", "-ec", separate], False),
        )
        print(f"{f'blanker pdf, {SHEETS} sheets of {GRADUATES} graduates':45} {'median s':>9} {'peak MB':>9}")
        for label, cmd, targeted in cases:
            # Exit status 0 only: a sheet that was not read would make the
            # figure meaningless.
            result = measure(cmd, args.runs, env=env)
            if result is None:
                print(f"  {label:43} failed")
                return 1
            seconds, peak = result
            flag = "  (over target)" if targeted and seconds >= 5 else ""
            print(f"  {label:43} {seconds:9.2f} {peak:9.1f}{flag}")
        pdfs = sorted(os.listdir(folder))
        if len(pdfs) != SHEETS:
            print(f"  expected {SHEETS} files in the folder, found {len(pdfs)}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

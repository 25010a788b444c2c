#!/usr/bin/env python3
"""Benchmark of the grade-sheet import beside its peers, in one run.

Builds a Release tree (build/release-bench) unless --blanker is given,
generates the large sheet (1000 graduates, 4 state-attestation components,
60 subjects) and measures, as whole processes, the median wall time and the
peak memory of:
  blanker dump, Python openpyxl (read-only, the same cells), LibreOffice
  headless conversion to CSV, Gnumeric ssconvert to CSV, and unzip -p of the
  sheet's XML (the floor: inflating alone).
Peers that are not installed are skipped. Targets: blanker dump under 0.1 s
and 60 MB, at least 2x faster than ssconvert and 5x faster than openpyxl.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

OPENPYXL = r'''
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
ws = wb.active
cells = 0
for row in ws.iter_rows(min_row=1, values_only=True):
    if row[1] is None and cells > 4: break
    cells += sum(1 for v in row if v is not None)
print(cells)
'''


def measure(cmd, runs, cwd=None):
    """Median wall seconds and the largest peak RSS (MB) over the runs."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd)
        _, status, usage = os.wait4(proc.pid, 0)
        times.append(time.perf_counter() - start)
        peaks.append(usage.ru_maxrss / 1024.0)
        if os.waitstatus_to_exitcode(status) != 0:
            return None
    return statistics.median(times), max(peaks)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--blanker", help="blanker executable (default: build a Release tree)")
    ap.add_argument("--runs", type=int, default=9)
    args = ap.parse_args()

    build = os.path.join(ROOT, "build", "release-bench")
    blanker = args.blanker
    if not blanker:
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-Wno-dev", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBLANKER_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "blanker", "bench_sheet", "bench_import"], check=True,
                       stdout=subprocess.DEVNULL)
        blanker = os.path.join(build, "bin", "blanker")
    sheet = os.path.join(build, "bench", "large-1000.xlsx")
    if not os.path.exists(sheet):
        sys.exit("no benchmark sheet at %s (build the bench_sheet target)" % sheet)

    tmp = tempfile.mkdtemp()
    env_home = dict(os.environ, HOME=tmp)
    rows = []
    rows.append(("blanker dump", measure([blanker, "dump", sheet], args.runs)))
    if shutil.which("python3") and subprocess.run(["python3", "-c", "import openpyxl"],
                                                  stderr=subprocess.DEVNULL).returncode == 0:
        rows.append(("openpyxl read-only", measure(["python3", "-c", OPENPYXL, sheet], args.runs)))
    if shutil.which("ssconvert"):
        rows.append(("ssconvert to CSV", measure(["ssconvert", sheet, os.path.join(tmp, "g.csv")], args.runs)))
    if shutil.which("soffice"):
        old_home = os.environ.get("HOME")
        os.environ["HOME"] = tmp  # a throwaway LibreOffice profile
        rows.append(("LibreOffice to CSV", measure(["soffice", "--headless", "--convert-to", "csv", "--outdir", tmp,
                                                    sheet], max(3, args.runs // 3))))
        if old_home is not None:
            os.environ["HOME"] = old_home
    if shutil.which("soffice"):
        # The same sheet in the other two formats the import reads.
        for fmt in ("xls", "ods"):
            subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", tmp, sheet],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env_home)
            other = os.path.join(tmp, "large-1000." + fmt)
            if os.path.exists(other):
                rows.append(("blanker dump ." + fmt, measure([blanker, "dump", other], args.runs)))
    if shutil.which("unzip"):
        rows.append(("unzip -p (inflate only)", measure(["unzip", "-p", sheet, "xl/worksheets/sheet1.xml",
                                                         "xl/sharedStrings.xml"], args.runs)))
    shutil.rmtree(tmp, ignore_errors=True)

    print("%-26s %10s %10s" % ("", "median s", "peak MB"))
    for name, result in rows:
        if result is None:
            print("%-26s %21s" % (name, "failed"))
        else:
            print("%-26s %10.3f %10.1f" % (name, result[0], result[1]))
    ours = rows[0][1]
    if ours:
        for name, result in rows[1:]:
            if result and not name.startswith("unzip") and not name.startswith("blanker"):
                print("blanker dump is %.1fx faster than %s" % (result[0] / ours[0], name))
        ok = ours[0] < 0.1 and ours[1] < 60
        print("targets (< 0.1 s, < 60 MB): %s" % ("met" if ok else "NOT met"))
    bench_import = os.path.join(build, "bench", "bench_import")
    if os.path.exists(bench_import):
        subprocess.run([bench_import, sheet, "15"])


if __name__ == "__main__":
    main()

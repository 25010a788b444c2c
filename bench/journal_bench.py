#!/usr/bin/env python3
"""Benchmark of the print journal at a million records.

Builds a Release tree (build/release-bench) unless it is there, makes a
journal of 1,000,000 sheets in a temporary user folder (bench_journal make:
one SQL transaction), times the window "Журнал друку" on it (bench_journal
window: opening, filters, the oldest record) and `blanker journal --csv` and
`--xlsx` of the whole journal as processes, with their peak memory.
Targets: the window opens and filters in under 1 s; --csv under 5 s,
--xlsx under 20 s, each under 150 MB.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402

TARGETS = {"csv": (5.0, 150.0), "xlsx": (20.0, 150.0)}


def main():
    args, build, blanker = release_blanker(__doc__, ["bench_journal", "blanker"], runs=3)
    bench = os.path.join(build, "bench", "bench_journal")
    over = False
    with tempfile.TemporaryDirectory() as user:
        journal = os.path.join(user, "print-journal.sqlite")
        subprocess.run([bench, "make", journal, "1000000"], check=True)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        print("the window, median of %d runs:" % args.runs)
        over = subprocess.run([bench, "window", journal, str(args.runs)], env=env).returncode != 0
        env = dict(os.environ, BLANKER_USER_DIR=user)
        env.pop("DISPLAY", None)
        print("blanker journal, median of %d runs:" % args.runs)
        for fmt, (seconds, mb) in TARGETS.items():
            out = os.path.join(user, "journal." + fmt)
            result = measure([blanker, "journal", "--" + fmt, out], args.runs, env=env)
            if result is None:
                print("  --%-5s failed" % fmt)
                over = True
                continue
            wall, peak = result
            late = wall >= seconds or peak >= mb
            over = over or late
            print("  --%-5s %6.2f s  %6.1f MB  (target %.0f s, %.0f MB)%s"
                  % (fmt, wall, peak, seconds, mb, "  over target" if late else ""))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

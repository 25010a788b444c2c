"""Timing of whole processes, shared by the benchmark scripts."""
import argparse
import os
import statistics
import subprocess
import time


def measure(cmd, runs, cwd=None, env=None, ok_status=(0,)):
    """Median wall seconds and the largest peak RSS (MB) over the runs;
    None when a run fails (ends with a status not in ok_status)."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        times.append(time.perf_counter() - start)
        peaks.append(usage.ru_maxrss / 1024.0)
        if os.waitstatus_to_exitcode(status) not in ok_status:
            return None
    return statistics.median(times), max(peaks)


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_release(build, targets):
    """Configures a Release tree without tests in `build` and builds `targets`."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-Wno-dev", "-DCMAKE_BUILD_TYPE=Release",
                    "-DBLANKER_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", *targets], check=True, stdout=subprocess.DEVNULL)


def release_blanker(doc, targets, runs):
    """The options every benchmark takes (--build, --runs), then a Release
    build of `targets` (blanker among them); returns (args, build folder,
    path of blanker)."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release-bench"))
    parser.add_argument("--runs", type=int, default=runs)
    args = parser.parse_args()
    build_release(args.build, targets)
    return args, args.build, os.path.join(args.build, "bin", "blanker")

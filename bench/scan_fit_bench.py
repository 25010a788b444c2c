#!/usr/bin/env python3
"""Benchmark of the fit of a layout to a scanned blank.

Builds a Release tree (build/release-bench) unless --build names another and
runs bench_scan_fit: reading a scan, placing the sheet, straightening and
fitting one spread, inside one process, for scans the program makes as
offices make them (300 dpi, an A3 white lid at 600 dpi, the sheet at 1200 dpi).
Then it times `blanker fit-layout` as a whole process (median wall time, peak
memory) on those scans and on inputs no scan should be: a PNG that claims
32 767 pixels, one that claims a billion pixels at 2400 dpi, a real scan
given --dpi 2400, a PDF with a page of five metres, a pipe, a folder and
--dpi nan. Target: every one under 2 s and 500 MB, refused or fitted.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402


def png_claiming(width, height, dpi):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    per_metre = round(dpi / 0.0254)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1))
            + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


def pdf_page(width_pt, height_pt):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] >>" % (width_pt, height_pt)]
    out, offsets = b"%PDF-1.4\n", []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def main():
    args, build, blanker = release_blanker(__doc__, ["blanker", "bench_scan_fit", "blanker_data"], runs=5)
    bench = os.path.join(build, "bench", "bench_scan_fit")
    status = subprocess.run([bench, "--runs", str(args.runs)]).returncode
    with tempfile.TemporaryDirectory() as tmp:
        inputs = os.path.join(tmp, "scans")
        subprocess.run([bench, "--inputs", inputs], check=True)
        with open(os.path.join(inputs, "wide.png"), "wb") as f:
            f.write(png_claiming(32767, 200, 300))
        with open(os.path.join(inputs, "billion-2400.png"), "wb") as f:
            f.write(png_claiming(29000, 29000, 2400))
        with open(os.path.join(inputs, "page-5m.pdf"), "wb") as f:
            f.write(pdf_page(14400, 14400))
        os.mkfifo(os.path.join(inputs, "pipe.png"))
        os.mkdir(os.path.join(inputs, "folder.png"))
        runs = [(name, [os.path.join(inputs, name)]) for name in sorted(os.listdir(inputs))]
        runs += [("title-300.jpg --dpi 2400", [os.path.join(inputs, "title-300.jpg"), "--dpi", "2400"]),
                 ("title-300.jpg --dpi nan", [os.path.join(inputs, "title-300.jpg"), "--dpi", "nan"])]
        env = dict(os.environ, BLANKER_USER_DIR=os.path.join(tmp, "user"))
        env.pop("DISPLAY", None)
        print(f"\n{'blanker fit-layout':32} {'median s':>9} {'peak MB':>9} {'exit':>5}")
        for label, scan in runs:
            spread = ["--spread", "back"] if os.path.basename(scan[0]).startswith("back") else []
            cmd = [blanker, "fit-layout"] + scan + spread + ["-o", os.path.join(tmp, "out.mkt"), "--force"]
            result = measure(cmd, args.runs, env=env, ok_status=(0, 1, 2, 3))
            code = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            if result is None:
                print(f"  {label:30} failed")
                status = 1
                continue
            seconds, peak = result
            over = seconds >= 2 or peak >= 500
            status = status or int(over)
            print(f"  {label:30} {seconds:9.2f} {peak:9.0f} {code:5}{'  (over target)' if over else ''}")
    return status


if __name__ == "__main__":
    sys.exit(main())

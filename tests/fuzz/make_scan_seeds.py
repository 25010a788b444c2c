#!/usr/bin/env python3
"""Small scans of a ruled sheet for the corpus of fuzz_scan, one of each kind
the reader tells apart: PNG (with and without a resolution), BMP, PGM, an
uncompressed TIFF and a PDF whose page draws the rules.

    make_scan_seeds.py FOLDER
"""
import os
import struct
import sys
import zlib

W, H = 297, 209  # a pixel a millimetre; the PNG that gives a resolution says 100 dpi


def sheet(w=W, h=H):
    rows = []
    for y in range(h):
        ruled = y % 17 == 8 and 10 < y < h - 10
        rows.append(bytes(40 if ruled and 12 < x < w - 12 else 235 for x in range(w)))
    return rows


def png(path, rows, dpi=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    h, w = len(rows), len(rows[0])
    body = chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    if dpi:
        ppm = round(dpi / 0.0254)
        body += chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, 1))
    body += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows), 9))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b""))


def bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    pixels = b"".join(b"".join(bytes((v, v, v)) for v in r) + b"\0" * (stride - w * 3) for r in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 3937, 3937, 0, 0)
    open(path, "wb").write(header + info + pixels)


def pgm(path, rows):
    open(path, "wb").write(b"P5 %d %d 255\n" % (len(rows[0]), len(rows)) + b"".join(rows))


def tiff(path, rows):
    h, w = len(rows), len(rows[0])
    pixels = b"".join(rows)
    entries = [(256, 3, 1, w), (257, 3, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 3, 1, h), (279, 4, 1, len(pixels))]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    open(path, "wb").write(b"II*\0" + struct.pack("<I", 8 + len(pixels)) + pixels + ifd)


def pdf(path):
    # A sheet of 297 x 209 mm with a frame and ruled rows.
    draw = "1 w 20 20 802 552 re S " + " ".join(f"40 {y} m 802 {y} l S" for y in range(60, 560, 48))
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 592] /Contents 4 0 R >>",
        f"<< /Length {len(draw)} >>\nstream\n{draw}\nendstream",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n{o}\nendobj\n".encode()
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    open(path, "wb").write(out)


folder = sys.argv[1]
rows = sheet()
png(os.path.join(folder, "seed-ruled-100dpi.png"), rows, dpi=100)
png(os.path.join(folder, "seed-ruled-no-dpi.png"), rows)
# The uncompressed kinds at half the size, so that inputs stay small.
small = sheet(W // 2, H // 2)
bmp(os.path.join(folder, "seed-ruled.bmp"), small)
pgm(os.path.join(folder, "seed-ruled.pgm"), small)
tiff(os.path.join(folder, "seed-ruled.tif"), small)
pdf(os.path.join(folder, "seed-ruled.pdf"))

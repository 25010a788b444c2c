#!/usr/bin/env python3
"""Benchmark of texts as long as a spreadsheet cell holds.

Builds a Release tree (build/release-bench) unless it is there, writes grade
sheets of 100 graduates whose texts have 32,767 characters each (the most a
cell holds, and the most the import accepts), and measures `blanker check`
and `blanker pdf` of them: median wall time and peak memory of the whole
process. The wrapping measures word by word and stops at the rows the sheet
has, so the time follows the rows printed, not the length of the text.
Target: under 2 s and 300 MB for 100 graduates.
"""
import multiprocessing
import os
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import measure, release_blanker  # noqa: E402

CELL_MOST = 32767


def words(seed):
    """Words of thesis-title length up to a cell's most."""
    text = " ".join(f"{seed}слово{i % 97}" for i in range(CELL_MOST))
    return text[:CELL_MOST]


def column(n):
    name = ""
    while n:
        n, r = divmod(n - 1, 26)
        name = chr(65 + r) + name
    return name


def write_sheet(path, graduates, long_columns, long_subjects, subjects=3, exams=1):
    """A grade sheet of `exams` exams and `subjects` subjects; the texts of
    `long_columns` (1-based columns of the graduate's row) and, with
    `long_subjects`, the exam and subject names at a cell's most."""
    first = 12 + exams + 1  # after the exams and their "*"
    header = {12 + i: words(f"Іспит{i}") if long_subjects else f"Іспит {i}" for i in range(exams)}
    header[12 + exams] = "*"
    header.update({first + i: words(f"Предмет{i}") if long_subjects else f"Предмет {i}" for i in range(subjects)})
    header[first + subjects] = "*"
    rows = [{2: "#5", 3: "#5"}, header,
            {first + i: "#3" for i in range(subjects)},
            {first + i: "#90" for i in range(subjects)}]
    for g in range(graduates):
        row = {1: f"1/{g:03}", 2: f"Прізвище{g} Ім'я Побатькові", 3: "В24", 4: f"{g:06}", 5: "#37381",
               6: "Атестат", 7: "ПЗСО", 8: "ВНТУ", 9: "2020–2024", 10: "Робота", 11: "Атестована"}
        row.update({12 + i: "5" for i in range(exams)})
        row.update({first + i: "543"[i % 3] for i in range(subjects)})
        for c in long_columns:
            row[c] = words(f"г{g}")
        rows.append(row)
    data = []
    for r, row in enumerate(rows, start=1):
        cells = []
        for c in sorted(row):
            v, ref = row[c], f"{column(c)}{r}"
            if v.startswith("#"):
                cells.append(f'<c r="{ref}"><v>{v[1:]}</v></c>')
            else:
                cells.append(f'<c r="{ref}" t="inlineStr"><is><t>{escape(v)}</t></is></c>')
        data.append(f'<row r="{r}">{"".join(cells)}</row>')
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/'
                   '2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                   'package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" '
                   'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{ns}" xmlns:r="{rel}"><sheets>'
                   '<sheet name="Відомість" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{ns}"><sheetData>{"".join(data)}'
                   '</sheetData></worksheet>')


def main():
    args, build, blanker = release_blanker(__doc__, ["blanker", "blanker_data"], runs=3)
    every = [2, 6, 7, 8, 9, 10, 11]
    cases = (
        ("thesis title (J)", [10], False, 3, 1),
        ("every text column (B, F–K)", every, False, 3, 1),
        ("subject names", [], True, 3, 1),
        ("all: columns, 4 exams, 60 subjects", every, True, 60, 4),
    )
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, BLANKER_USER_DIR=tmp)
        env.pop("DISPLAY", None)
        print(f"{'100 graduates, texts of 32,767 characters':45} {'median s':>9} {'peak MB':>9}")
        for label, long_columns, long_subjects, subjects, exams in cases:
            sheet = os.path.join(tmp, "long.xlsx")
            # Written by a process of its own: the texts would otherwise stay
            # in this one, and a child's peak memory counts the parent's at
            # the fork.
            writer = multiprocessing.Process(target=write_sheet,
                                             args=(sheet, 100, long_columns, long_subjects, subjects, exams))
            writer.start()
            writer.join()
            for command, extra in (("check", []), ("pdf", ["-o", os.path.join(tmp, "long.pdf"), "--force"])):
                # Exit status 1 (errors found, texts that do not fit) is a result here.
                result = measure([blanker, command, sheet] + extra, args.runs, env=env, ok_status=(0, 1))
                name = f"{command}: {label}"
                if result is None:
                    print(f"  {name:43} failed")
                    status = 1
                    continue
                seconds, peak = result
                flag = "" if seconds < 2 and peak < 300 else "  (over target)"
                print(f"  {name:43} {seconds:9.2f} {peak:9.1f}{flag}")
    return status


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# Regenerates the committed fixtures from the flat OpenDocument sources with
# LibreOffice and Gnumeric (run by hand; the tests never call these programs).
set -euo pipefail
cd "$(dirname "$0")"
out=..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" # a throwaway LibreOffice profile
for fmt in xlsx xls ods; do
  soffice --headless --convert-to "$fmt" --outdir "$tmp" grade-sheet.fods >/dev/null
  cp "$tmp/grade-sheet.$fmt" "$out/lo-grade-sheet.$fmt"
done
ssconvert --export-type=Gnumeric_Excel:xlsx2 "$out/lo-grade-sheet.ods" "$out/gnumeric-grade-sheet.xlsx" 2>/dev/null
ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$out/lo-grade-sheet.ods" "$out/gnumeric-grade-sheet.xls" 2>/dev/null
ssconvert --export-type=Gnumeric_OpenCalc:odf "$out/lo-grade-sheet.ods" "$out/gnumeric-grade-sheet.ods" 2>/dev/null
# A two-sheet book whose second sheet is active and holds a formula mark.
soffice --headless --convert-to xls --outdir "$tmp" second-sheet-active.xlsx >/dev/null
cp "$tmp/second-sheet-active.xls" "$out/lo-second-sheet-active.xls"
# Long Cyrillic texts (the .xls shared strings run into CONTINUE records)
# and dates counted from 1904.
for fmt in xlsx xls ods; do
  soffice --headless --convert-to "$fmt" --outdir "$tmp" long-texts.fods >/dev/null
  cp "$tmp/long-texts.$fmt" "$out/lo-long-texts.$fmt"
done

#!/bin/sh
# Rebuilds the .xls fixtures of tests/data/xls/ with Debian's python3-xlwt,
# python3-openpyxl and LibreOffice (soffice, headless, private profile).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/xls"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
/usr/bin/python3 "$here/make_xls_fixtures.py" "$out" "$work"
for f in lo_values content formulas; do
    soffice -env:UserInstallation=file:///tmp/lo-profile-xls --headless \
        --convert-to xls:"MS Excel 97" --outdir "$work" "$work/$f.xlsx" >/dev/null
    cp "$work/$f.xls" "$out/$f.xls"
done
# Excel 5.0/95 workbooks: written record by record (no Debian program writes them).
/usr/bin/python3 "$here/make_biff5_fixtures.py" "$out"

#!/bin/sh
# Runs the stages on a copy of the sample archive and says where the outputs are.
set -e
BUILD=${1:-build}
OUT=${OUT:-out/demo}
rm -rf "$OUT"
mkdir -p "$OUT"
cp -r examples/archive/. "$OUT"/
echo "demo: sample archive copied to $OUT"
if [ -x "$BUILD/oglavlenie-cli" ]; then
  "$BUILD/oglavlenie-cli" --folder "$OUT" --errors "$OUT/errors.txt" collect --interpolate "$OUT"/issues/*.xls* || true
  echo "demo: contents workbook: $OUT/content.xls*; error log: $OUT/errors.txt"
else
  echo "demo: oglavlenie-cli is not built yet"
fi

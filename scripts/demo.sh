#!/bin/sh
# Runs the stages on a copy of the sample archive and says where the outputs are.
# Each stage's error log goes to its own file; a stage that fails is reported
# and the demo goes on with the next one.
set -e
BUILD=${1:-build}
OUT=${OUT:-out/demo}
CLI="$BUILD/oglavlenie-cli"
rm -rf "$OUT"
mkdir -p "$OUT"
cp -r examples/archive/. "$OUT"/
echo "demo: sample archive copied to $OUT"
if [ ! -x "$CLI" ]; then
  echo "demo: $CLI is not built yet"
  exit 0
fi

# stage NAME ARGS...: runs one command, its error log saved as errors-NAME.txt.
stage() {
  name=$1
  shift
  echo "demo: $name"
  if "$CLI" --folder "$OUT" --errors "$OUT/errors-$name.txt" "$name" "$@"; then
    echo "demo: $name done; error log: $OUT/errors-$name.txt"
  else
    echo "demo: $name failed (exit status $?); error log: $OUT/errors-$name.txt"
  fi
}

# 1. The twelve issue workbooks into "Содержание" of content.xls.
stage collect --interpolate "$OUT"/issues/*.xls
echo "demo: contents workbook: $OUT/content.xls"

# 2. The issue range names, the index and summary sheets.
stage index

# 3. The navigation: batch scripts, bookmarks files and the archive pages.
stage build
echo "demo: batch scripts: $OUT/!do_all.bat, $OUT/!process_one.bat, $OUT/!insert_one.bat, $OUT/!insert_bookmarks.bat"
echo "demo: bookmarks files: $OUT/bookmarks/"
echo "demo: pages: $OUT/all_content.htm $OUT/all_authors.htm $OUT/all_rubriks.htm $OUT/all_bookmarks.htm"

# Check mode on a copy of the contents workbook, in a folder of its own so the
# checking-format bookmarks stay apart from the archive's.
mkdir -p "$OUT/check"
cp "$OUT/content.xls" "$OUT/check/check.xls"
echo "demo: check"
if "$CLI" --folder "$OUT/check" --errors "$OUT/errors-check.txt" check "$OUT/check/check.xls"; then
  echo "demo: check done; bookmarks in the checking format: $OUT/check/bookmarks/; error log: $OUT/errors-check.txt"
else
  echo "demo: check failed (exit status $?); error log: $OUT/errors-check.txt"
fi

# 4. Publishing: tiny DjVu files stand in for the scanned issues, placed as
# !insert_bookmarks.bat names them (<year>/<file key>.djvu), one page for every
# page a bookmarks file links to; then publish puts the bookmarks into them and
# makes the archive pages DjVu.
if ! command -v cjb2 >/dev/null 2>&1 || ! command -v djvm >/dev/null 2>&1; then
  echo "demo: publish skipped: the DjVuLibre tools are missing (apt-get install djvulibre-bin)"
  exit 0
fi
page="$OUT/.page"
# An 8x8 page in the plain PBM format.
printf 'P1\n8 8\n11111111\n10000001\n10111101\n10100101\n10100101\n10111101\n10000001\n11111111\n' >"$page.pbm"
cjb2 "$page.pbm" "$page.djvu"
for bookmarks in "$OUT"/bookmarks/*.htm; do
  [ -f "$bookmarks" ] || continue
  key=$(basename "$bookmarks" .htm)
  year=$(printf '%s' "$key" | cut -c1-4)
  # As many pages as the highest page the bookmarks link to (at least 4).
  pages=$(grep -o 'href="#[0-9]*"' "$bookmarks" | tr -dc '0-9\n' | sort -n | tail -n 1)
  [ -n "$pages" ] && [ "$pages" -ge 4 ] || pages=4
  set --
  i=0
  while [ "$i" -lt "$pages" ]; do set -- "$@" "$page.djvu"; i=$((i + 1)); done
  mkdir -p "$OUT/$year"
  djvm -c "$OUT/$year/$key.djvu" "$@"
done
rm -f "$page.pbm" "$page.djvu"
echo "demo: issue DjVu files made: $OUT/<year>/<issue>.djvu"
stage publish
echo "demo: DjVu files: $OUT/1992/ $OUT/1995/ $OUT/all_content.djvu $OUT/all_authors.djvu $OUT/all_rubriks.djvu"
first=$(ls "$OUT"/1995/*.djvu 2>/dev/null | head -n 1)
echo "demo: to see an outline: djvused \"${first:-$OUT/1995/1995_01.djvu}\" -u -e print-outline"

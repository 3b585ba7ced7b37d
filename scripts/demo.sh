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

#!/bin/sh
# Counts the instructions of the three command-line runs of the pipeline on
# the full synthetic archive (collect of every issue workbook, index, build)
# with valgrind's callgrind: unlike wall time, the count hardly moves on a
# busy machine, so a change's effect shows plainly.
#
#   scripts/bench-instructions.sh [BUILD] [KEEP]
#
# BUILD is the build folder (a Release build counts what users run); KEEP, when
# given, is a folder that keeps the archive with every output of the runs and
# the callgrind profiles (callgrind.<stage>.out, for callgrind_annotate).
set -eu

BUILD=${1:-build}
KEEP=${2:-}
CLI="$BUILD/oglavlenie-cli"
BENCH="$BUILD/bench/ogl-bench"

if ! command -v valgrind >/dev/null 2>&1; then
    echo "bench-instructions: valgrind is not installed, no instruction counts"
    exit 0
fi
for f in "$CLI" "$BENCH"; do
    [ -x "$f" ] || { echo "bench-instructions: $f is missing (build first)" >&2; exit 1; }
done

if [ -n "$KEEP" ]; then
    WORK=$KEEP
    rm -rf "$WORK"
    mkdir -p "$WORK"
else
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
fi
ARCHIVE="$WORK/archive"
"$BENCH" --generate "$ARCHIVE" --scales 1 >"$WORK/issues.txt"

count() {
    stage=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.$stage.out" \
        "$CLI" --folder "$ARCHIVE" --quiet "$@" >"$WORK/$stage.stdout" 2>"$WORK/$stage.stderr" ||
        { echo "bench-instructions: $stage failed" >&2; tail -20 "$WORK/$stage.stderr" >&2; exit 1; }
    sed -n 's/^summary: *//p' "$WORK/callgrind.$stage.out"
}

# The issue workbooks as arguments, in the generator's order.
set --
while IFS= read -r issue; do set -- "$@" "$issue"; done <"$WORK/issues.txt"
collect=$(count collect collect "$@")
index=$(count index index)
build=$(count build build)
total=$((collect + index + build))
printf '%-8s %15s\n' stage instructions
printf '%-8s %15s\n' collect "$collect" index "$index" build "$build" total "$total"

#!/bin/bash
# Times reading every element of the largest corpus manuals (bench/ContentBench, with and
# without the text metrics of every run) beside `mutool draw -F txt` on the same files.
#
#   bench/content.sh [BUILD_DIR]
#
# BUILD_DIR is a release tree with benchmarks (default build/bench). Without mutool only
# the reader is timed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
bench=$build/bench/ContentBench
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}
if [ ! -x "$bench" ]; then
    echo "content: no ContentBench at $bench; skipped"
    exit 0
fi
if [ ! -d "$corpus/debian-docs" ]; then
    echo "content: no corpus folder at $corpus; skipped"
    exit 0
fi
"$bench" --benchmark_counters_tabular=true
if command -v mutool >/dev/null 2>&1; then
    echo "mutool draw -F txt, the same files:"
    for f in $(ls -S "$corpus"/debian-docs/*.pdf | head -3); do
        start=$(date +%s.%N)
        mutool draw -q -F txt -o /dev/null "$f" >/dev/null 2>&1
        end=$(date +%s.%N)
        printf '  %-20s %8.0f ms\n' "$(basename "$f")" "$(echo "($end - $start) * 1000" | bc)"
    done
else
    echo "content: mutool not installed; no comparison"
fi

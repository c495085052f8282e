#!/bin/bash
# A full save and a linearized save of the largest debian-docs manual, with and without
# object streams, by plx-save against qpdf --object-streams=generate and
# --object-streams=disable (with --linearize for the linearized rows) on the same file,
# side by side.
#
#   bench/save.sh [BUILD_DIR]
#
# BUILD_DIR holds plx-save (tests/Tools/plx-save; default build/bench). Times are the
# minimum wall time of ROUNDS runs (default 10), the commands of a row run in turn so that
# a change of load hits them alike. The ratio is qpdf / plx-save: above 1, plx-save is
# faster.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
plxsave=$build/tests/Tools/plx-save
rounds=${ROUNDS:-10}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}

if [ ! -x "$plxsave" ]; then
    echo "save: no plx-save program at $plxsave; skipped"
    exit 0
fi
if ! command -v qpdf >/dev/null 2>&1; then
    echo "save: qpdf is not installed; skipped"
    exit 0
fi
manual=$(ls -S "$corpus"/debian-docs/*.pdf 2>/dev/null | head -1)
if [ -z "$manual" ]; then
    echo "save: no debian-docs manual in $corpus; skipped"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time of one run of a command line, in microseconds.
once() {
    local start end
    start=${EPOCHREALTIME/./}
    eval "$1" >/dev/null 2>&1
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

ms() { awk -v us="$1" 'BEGIN { printf "%9.1f ms", us / 1000 }'; }

echo "file: $(basename "$manual") ($(stat -c %s "$manual") bytes), best of $rounds"
printf "%-24s %14s %14s %8s %12s %12s\n" "save" "plx-save" "qpdf" "ratio" "plx bytes" "qpdf bytes"
row() {
    local name=$1 plx_cmd=$2 qpdf_cmd=$3
    local plx="" qp="" r t
    # The two commands take turns, so that a change of load hits both alike.
    for ((r = 0; r < rounds; ++r)); do
        t=$(once "$plx_cmd")
        if [ -z "$plx" ] || [ "$t" -lt "$plx" ]; then plx=$t; fi
        t=$(once "$qpdf_cmd")
        if [ -z "$qp" ] || [ "$t" -lt "$qp" ]; then qp=$t; fi
    done
    printf "%-24s %14s %14s %8s %12s %12s\n" "$name" "$(ms "$plx")" "$(ms "$qp")" \
        "$(awk -v a="$qp" -v b="$plx" 'BEGIN { printf "%.2f", a / b }')" \
        "$(stat -c %s "$work/plx.pdf")" "$(stat -c %s "$work/qpdf.pdf")"
}
row "object streams" "$plxsave '$manual' '$work/plx.pdf'" \
    "qpdf --object-streams=generate '$manual' '$work/qpdf.pdf'"
row "no object streams" "$plxsave --no-object-streams '$manual' '$work/plx.pdf'" \
    "qpdf --object-streams=disable '$manual' '$work/qpdf.pdf'"
row "linearized" "$plxsave --linearize '$manual' '$work/plx.pdf'" \
    "qpdf --linearize --object-streams=generate '$manual' '$work/qpdf.pdf'"
row "linearized, no obj. str." "$plxsave --linearize --no-object-streams '$manual' '$work/plx.pdf'" \
    "qpdf --linearize --object-streams=disable '$manual' '$work/qpdf.pdf'"

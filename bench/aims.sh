#!/bin/bash
# Times glyphcat against its peers on the speed aims, one process a run, whole processes:
# the text of one Helvetica page (mutool), `-a 1` of the 2,415-page manual (pdftotext -l 1),
# `--pageinfo` of one page (pdfinfo, mutool info, qpdf --show-npages), a page of one million
# words (mutool, with peak memory) and content-bound pages (mutool). Runs over a folder are
# timed by bench/folder.sh.
#
#   bench/aims.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). The pages are written by bench/make_pages.py; the manual comes from
# ../shared/corpus. Every program runs ROUNDS times (default 5; the million words
# WORD_ROUNDS, default 3), in turn with its peers; the figures are medians of user + system
# seconds from the children's resource usage, and the ratio glyphcat / peer (below 1:
# glyphcat is faster) is the median of the ratios of the runs of one round, paired so that
# a round slowed by other work on the machine weighs on both sides.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$(cd "$build" 2>/dev/null && pwd)/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-5}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}
manual=$corpus/debian-docs/fullrefman.pdf

if [ ! -x "$glyphcat" ]; then
    echo "aims: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_pages.py" "$work/pages" helvetica-page million-words colour-lines || exit 1

# One run of a command: "cpu-seconds wall-seconds peak-KiB", its output dropped. The CPU is
# read to the microsecond: a run of a small file takes a few hundredths of a second. A
# process started from Python inherits its peak, so peaks up to about 14 MiB say only that
# the command needed no more.
measure() {
    python3 - "$@" <<'RUN'
import os, resource, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
print(f"{usage.ru_utime + usage.ru_stime:.6f} {wall:.6f} {usage.ru_maxrss}")
RUN
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare NAME FIELD COMMAND... -- PEER-NAME PEER-COMMAND... [-- ...]: FIELD 1 is CPU,
# 2 wall; peak memory is printed too.
compare() {
    local name=$1 field=$2
    shift 2
    local -a names=() cmds=()
    local current="glyphcat" cmd=""
    for arg in "$@"; do
        if [ "$arg" = "--" ]; then
            names+=("$current"); cmds+=("$cmd"); current=""; cmd=""
        elif [ -z "$current" ]; then
            current=$arg
        else
            cmd+="$(printf '%q ' "$arg")"
        fi
    done
    names+=("$current"); cmds+=("$cmd")
    local i r
    for ((r = 0; r < rounds; ++r)); do
        for i in "${!cmds[@]}"; do
            eval "measure ${cmds[$i]}" >>"$work/runs.$i"
        done
    done
    echo "$name:"
    for i in "${!cmds[@]}"; do
        local value peak
        value=$(cut -d' ' -f"$field" "$work/runs.$i" | median)
        peak=$(cut -d' ' -f3 "$work/runs.$i" | median)
        printf '  %-22s %9.4f s %9.1f MiB' "${names[$i]}" "$value" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
        if [ "$i" -gt 0 ]; then
            local ratio
            ratio=$(paste -d' ' "$work/runs.0" "$work/runs.$i" |
                awk -v f="$field" '$(f + 3) > 0 { print $f / $(f + 3) }' | median)
            [ -n "$ratio" ] && printf '   glyphcat / peer %.2f' "$ratio"
        fi
        echo
    done
    for i in "${!cmds[@]}"; do rm -f "$work/runs.$i"; done
}

page=$work/pages/helvetica-page.pdf
words=$work/pages/million-words.pdf
colours=$work/pages/colour-lines.pdf
compare "text of one Helvetica page (cpu)" 1 "$glyphcat" --noprompt "$page" \
    -- mutool mutool draw -q -F txt -o - "$page"
[ -f "$manual" ] && compare "-a 1 of the 2,415-page manual (cpu)" 1 \
    "$glyphcat" --noprompt -a 1 "$manual" -- "pdftotext -l 1" pdftotext -q -l 1 "$manual" -
compare "--pageinfo of one page (cpu)" 1 "$glyphcat" --noprompt --pageinfo "$page" \
    -- pdfinfo pdfinfo -box "$page" -- "mutool info" mutool info "$page" \
    -- "qpdf --show-npages" qpdf --show-npages "$page"
# The million words take seconds a run: fewer rounds (WORD_ROUNDS, default 3).
all_rounds=$rounds
rounds=${WORD_ROUNDS:-3}
compare "a page of one million words (cpu, peak)" 1 "$glyphcat" --noprompt "$words" \
    -- mutool mutool draw -q -F txt -o - "$words"
rounds=$all_rounds
compare "30 pages set apart by 1.5 million colour lines (cpu)" 1 "$glyphcat" --noprompt \
    "$colours" -- mutool mutool draw -q -F txt -o - "$colours"


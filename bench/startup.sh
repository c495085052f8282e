#!/bin/bash
# What a start costs glyphcat and its peers, as counts that the machine's load does not move:
# the instructions of the whole process and the share of the dynamic loader (loading,
# relocating and binding the shared libraries) in them (valgrind --tool=callgrind), the
# page faults (perf stat, median of ROUNDS runs, default 9) and the shared libraries the
# program loads (ldd). Each command reads one page of Helvetica text (bench/make_pages.py):
#   text       glyphcat (plain text), mutool draw -F txt, pdftotext
#   pageinfo   glyphcat --pageinfo, pdfinfo -box, mutool info, qpdf --show-npages
# Peers that are not installed are left out; without valgrind or perf their columns read "-".
# The CPU of the same commands, paired run by run, is in bench/aims.sh.
#
#   bench/startup.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$(cd "$build" 2>/dev/null && pwd)/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-9}

if [ ! -x "$glyphcat" ]; then
    echo "startup: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
have() { command -v "$1" >/dev/null 2>&1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_pages.py" "$work/pages" >/dev/null || exit 1
page=$work/pages/helvetica-page.pdf

# "instructions loader-instructions" of one run of the command, or "- -". The loader's are
# the instructions executed inside the dynamic loader's own object (ld-linux), self cost.
instructions() {
    if ! have valgrind; then
        echo "- -"
        return
    fi
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>&1
    python3 - "$work/cg.out" <<'PARSE'
import re, sys
names, obj, total, loader, skip = {}, None, 0, 0, False
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"(c?ob)=\((\d+)\)(?: (.*))?", line)
    if m:
        if m.group(3):
            names[m.group(2)] = m.group(3).strip()
        if m.group(1) == "ob":
            obj = names.get(m.group(2), "")
        continue
    if line.startswith("calls="):
        skip = True  # the next cost line is the callee's inclusive cost
        continue
    if line[:1].isdigit() or line[:1] in "+-*":
        parts = line.split()
        if len(parts) >= 2 and not skip:
            cost = int(parts[1])
            total += cost
            if obj and "ld-linux" in obj:
                loader += cost
        skip = False
print(total, loader)
PARSE
}

# Median page faults of $rounds runs of the command, or "-".
page_faults() {
    if ! have perf; then
        echo "-"
        return
    fi
    local r
    for ((r = 0; r < rounds; ++r)); do
        perf stat -x, -e page-faults "$@" 2>&1 >/dev/null | awk -F, '/page-faults/ { print $1 }'
    done | sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
}

row() {
    local name=$1
    shift
    have "$1" || return 0
    local counts faults libs
    counts=$(instructions "$@")
    faults=$(page_faults "$@")
    libs=$(ldd "$(command -v "$1")" 2>/dev/null | grep -c '=>')
    echo "$counts $faults $libs" | awk -v name="$name" '{
        if ($1 == "-") printf "  %-24s %10s %10s %6s %6s %5s\n", name, "-", "-", "-", $3, $4
        else printf "  %-24s %9.2fM %9.2fM %5.0f%% %6s %5s\n", name, $1 / 1e6, $2 / 1e6,
                    100 * $2 / $1, $3, $4 }'
}

header() {
    echo "$1:"
    printf '  %-24s %10s %10s %6s %6s %5s\n' "" instr loader share faults libs
}

header "text of one Helvetica page"
row glyphcat "$glyphcat" --noprompt "$page"
row "mutool draw -F txt" mutool draw -q -F txt -o - "$page"
row pdftotext pdftotext -q "$page" -
header "--pageinfo of one page"
row "glyphcat --pageinfo" "$glyphcat" --noprompt --pageinfo "$page"
row "pdfinfo -box" pdfinfo -box "$page"
row "mutool info" mutool info "$page"
row "qpdf --show-npages" qpdf --show-npages "$page"

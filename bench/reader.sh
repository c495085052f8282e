#!/bin/bash
# The reader's costs side by side with other PDF tools, as whole commands:
#   start-up   glyphcat --pageinfo on a one-page file against pdfinfo, mutool info and
#              qpdf --show-npages;
#   manuals    glyphcat --pageinfo on the debian-docs manuals against mutool pages;
#   repair     the largest manuals with their "startxref" removed against the intact
#              files (glyphcat and mutool each against itself);
#   page walk  flat page trees of 250 to 5,000 pages: time and instructions per page.
#
#   bench/reader.sh [BUILD_DIR]
#
# BUILD_DIR holds the glyphcat program (src/Apps/Glyphcat/glyphcat; default build/bench).
# Times are the minimum wall time of ROUNDS runs (default 20), the commands of a row run
# in turn so that a change of load hits them alike. Ratios are other / glyphcat: above 1,
# glyphcat is faster. With valgrind installed, the start-up and page-walk rows also give
# instruction counts, which do not depend on the machine's load.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-20}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}

if [ ! -x "$glyphcat" ]; then
    echo "reader: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
have() { command -v "$1" >/dev/null 2>&1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Minimum wall time in microseconds of each command line given, run in turn $rounds times.
# Prints the minima, one a line, in the order given.
min_times() {
    local -a best
    local r i start end t
    for ((r = 0; r < rounds; ++r)); do
        for ((i = 1; i <= $#; ++i)); do
            start=${EPOCHREALTIME/./}
            eval "${!i}" >/dev/null 2>&1
            end=${EPOCHREALTIME/./}
            t=$((end - start))
            if [ -z "${best[$i]:-}" ] || [ "$t" -lt "${best[$i]}" ]; then best[$i]=$t; fi
        done
    done
    for ((i = 1; i <= $#; ++i)); do echo "${best[$i]}"; done
}

# Instructions the command line executes (its own process and children), or "-".
instructions() {
    if ! have valgrind; then
        echo "-"
        return
    fi
    eval "valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null $1" \
        2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' |
        awk '{ s += $1 } END { print s + 0 }'
}

ms() { awk -v us="$1" 'BEGIN { printf "%8.2f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%6.2fx", a / b; else printf "     -" }'; }

# A PDF of `pages` pages under one /Pages node (the flat tree of many generated files).
flat_tree() {
    python3 - "$1" "$2" <<'EOF'
import sys
pages, path = int(sys.argv[1]), sys.argv[2]
objs = ["<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count %d /Kids [%s] >>" %
        (pages, " ".join("%d 0 R" % (3 + i) for i in range(pages)))]
objs += ["<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"] * pages
out, offsets = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), []
for i, body in enumerate(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, body.encode())
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(path, "wb").write(out)
EOF
}

echo "== start-up: one page ($rounds rounds, minimum wall time)"
one=$work/one.pdf
qpdf --empty --pages "$here/../samples/hello.pdf" 1 -- "$one"
declare -a names=("glyphcat --pageinfo") cmds=("$glyphcat --pageinfo $one")
have pdfinfo && names+=("pdfinfo") && cmds+=("pdfinfo $one")
have mutool && names+=("mutool info") && cmds+=("mutool info $one")
have qpdf && names+=("qpdf --show-npages") && cmds+=("qpdf --show-npages $one")
mapfile -t times < <(min_times "${cmds[@]}")
printf '%-22s %12s %14s %8s\n' "command" "time" "instructions" "ratio"
for i in "${!cmds[@]}"; do
    printf '%-22s %12s %14s %8s\n' "${names[$i]}" "$(ms "${times[$i]}")" \
        "$(instructions "${cmds[$i]}")" "$(ratio "${times[$i]}" "${times[0]}")"
done

manuals=$(ls -S "$corpus"/debian-docs/*.pdf 2>/dev/null)
if [ -n "$manuals" ]; then
    echo
    echo "== manuals: glyphcat --pageinfo against mutool pages ($rounds rounds)"
    printf '%-18s %6s %12s %12s %8s\n' "file" "pages" "glyphcat" "mutool" "ratio"
    for f in $manuals; do
        n=$(qpdf --show-npages "$f" 2>/dev/null)
        if have mutool; then
            mapfile -t t < <(min_times "$glyphcat --pageinfo $f" "mutool pages $f")
        else
            mapfile -t t < <(min_times "$glyphcat --pageinfo $f")
            t[1]=0
        fi
        printf '%-18s %6s %12s %12s %8s\n' "$(basename "$f")" "$n" "$(ms "${t[0]}")" \
            "$(ms "${t[1]}")" "$(ratio "${t[1]}" "${t[0]}")"
    done

    echo
    echo "== repair: the largest manuals without \"startxref\", against the intact file"
    printf '%-18s %12s %12s %8s %12s %12s %8s\n' "file" "glyphcat" "repaired" "ratio" \
        "mutool" "repaired" "ratio"
    for f in $(echo "$manuals" | head -3); do
        broken=$work/$(basename "$f")
        # The last "startxref" keyword, the way a file cut short or edited loses it.
        python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); i = d.rfind(b"startxref")
open(sys.argv[2], "wb").write(d[:i] + b"xxxxxxxxx" + d[i + 9:])' "$f" "$broken"
        if have mutool; then
            mapfile -t t < <(min_times "$glyphcat --pageinfo $f" "$glyphcat --pageinfo $broken" \
                "mutool pages $f" "mutool pages $broken")
        else
            mapfile -t t < <(min_times "$glyphcat --pageinfo $f" "$glyphcat --pageinfo $broken")
            t[2]=0 t[3]=0
        fi
        printf '%-18s %12s %12s %8s %12s %12s %8s\n' "$(basename "$f")" "$(ms "${t[0]}")" \
            "$(ms "${t[1]}")" "$(ratio "${t[1]}" "${t[0]}")" "$(ms "${t[2]}")" \
            "$(ms "${t[3]}")" "$(ratio "${t[3]}" "${t[2]}")"
    done
    echo "(ratio here: repaired / intact, the cost of the repair; at most 2 is the aim)"
fi

echo
echo "== page walk: flat trees, --pageinfo per page (beyond the one-page run)"
printf '%-8s %14s %16s %14s\n' "pages" "glyphcat/page" "instr./page" "pdfinfo/page"
base_t=$(min_times "$glyphcat --pageinfo $one")
base_i=$(instructions "$glyphcat --pageinfo $one")
have pdfinfo && base_p=$(min_times "pdfinfo -box -f 1 -l 1 $one")
for n in 250 1000 1001 2500 5000; do
    f=$work/flat$n.pdf
    flat_tree "$n" "$f"
    t=$(min_times "$glyphcat --pageinfo $f")
    i=$(instructions "$glyphcat --pageinfo $f")
    p="-"
    if have pdfinfo; then
        p=$(min_times "pdfinfo -box -f 1 -l $n $f")
        p=$(awk -v a="$p" -v b="$base_p" -v n="$n" 'BEGIN { printf "%.2f us", (a - b) / (n - 1) }')
    fi
    per_i="-"
    [ "$i" != "-" ] && [ "$base_i" != "-" ] && per_i=$(((i - base_i) / (n - 1)))
    printf '%-8s %14s %16s %14s\n' "$n" \
        "$(awk -v a="$t" -v b="$base_t" -v n="$n" 'BEGIN { printf "%.2f us", (a - b) / (n - 1) }')" \
        "$per_i" "$p"
done

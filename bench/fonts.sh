#!/bin/bash
# The font costs of a run, each file in its own process, glyphcat's CPU against
# `mutool draw -F txt` and its instruction count under callgrind:
#   - one page set in a standard font that is not embedded (pdf20/Simple_PDF_2.0_file.pdf
#     of the corpus): the built-in glyph table, no font program decoded;
#   - a form whose fields ask for new appearances (qpdf/need-appearances.pdf): a created
#     font and its system font;
#   - 20 pages of 60 embedded fonts each (written by bench/many_fonts.py), more fonts than
#     the document keeps built: each font's program decoded and opened once.
#
#   bench/fonts.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). ROUNDS (default 5) runs of each program, alternating; the median CPU seconds
# (user + system) of each and their ratio are printed. Without mutool only glyphcat is
# timed; without valgrind no instruction counts are printed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-5}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}

if [ ! -x "$glyphcat" ]; then
    echo "fonts: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
for f in pdf20/Simple_PDF_2.0_file.pdf qpdf/need-appearances.pdf; do
    [ -f "$corpus/$f" ] && files+=("$corpus/$f")
done
if python3 "$here/many_fonts.py" "$work/many-fonts.pdf" 60 20 2>/dev/null; then
    files+=("$work/many-fonts.pdf")
fi
have_mutool=0
command -v mutool >/dev/null 2>&1 && have_mutool=1
have_valgrind=0
command -v valgrind >/dev/null 2>&1 && have_valgrind=1

# CPU seconds (user + system) of one run, its output dropped.
cpu() {
    /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.3f", $1 + $2 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for f in "${files[@]}"; do
    mine=()
    theirs=()
    for ((r = 0; r < rounds; ++r)); do
        mine+=("$(cpu "$glyphcat" --noprompt --verb 0 "$f")")
        [ "$have_mutool" = 1 ] && theirs+=("$(cpu mutool draw -q -F txt -o /dev/null "$f")")
    done
    g=$(printf '%s\n' "${mine[@]}" | median)
    line=$(printf '%-28s glyphcat %6.3f s' "$(basename "$f")" "$g")
    if [ "$have_mutool" = 1 ]; then
        m=$(printf '%s\n' "${theirs[@]}" | median)
        line+=$(printf '  mutool %6.3f s  ratio %s' "$m" "$(awk -v a="$g" -v b="$m" \
            'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')")
    fi
    if [ "$have_valgrind" = 1 ]; then
        ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$glyphcat" --noprompt \
             --verb 0 "$f" 2>&1 >/dev/null | sed -n 's/.*Collected : //p')
        line+=$(printf '  %s instructions' "$ir")
    fi
    echo "$line"
done

#!/bin/sh
# glyphcat on pages that ask much of little (bench/hostile_pages.py): forty levels of forms
# each drawing the next twice (about 10 KB that ask for 2^40 form draws), at one place or at
# places of their own, a damaged file of 20,479 brackets left open that the repair reads, a
# file whose object is not where its table says, behind 8 MB of image data, a page of a million
# runs (each word its own Tj), a page of a million letters each its own Tj (moved to by Td,
# and placed by a Tm each), a grid of 300 x 300 cells, 20,000 runs drawn at one point, 4,000
# pages each in a font without its program named apart by its subset tag, a page tree
# written as a chain 20,000 levels deep, 200 fonts of one embedded program (40 MB once
# inflated), 300 CID fonts of one width array and one /ToUnicode CMap, 40 pages each with a
# /ToUnicode of 262,144 mappings of its own, 100 pages each showing all 65,536 codes of a
# font of its own, and 100,000 runs under 100,000 images drawn after them (read with
# --remove_hidden_text). For each: wall and
# CPU seconds and peak memory of each form of glyphcat, and of mutool and pdftotext on the
# same page where installed. The nested pages must end in about a second with their text;
# the damaged files must cost no more CPU than mutool; a million runs, and a million
# letters, must take no more memory than mutool in plain text;
# xml and the word list must cost about what plain text costs on the grid; runs at one point
# must cost in proportion to their number; fonts named apart and the chain's pages must cost
# in proportion to the pages; an object that fonts share must cost what it costs one font;
# what is kept from page to page, and the search for hidden text, must cost in proportion to
# the file.
#
#   bench/hostile.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench); GLYPHCAT names another program to measure instead (an older build).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=${GLYPHCAT:-$build/src/Apps/Glyphcat/glyphcat}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/hostile_pages.py" "$work" || exit 1

# Each run has LIMIT seconds (default 120; a peer may never end on the nested page), and
# says so when it is stopped.
measure() { # label command...
    label=$1
    shift
    /usr/bin/time -f "%e %U %M" -o "$work/time" timeout "${LIMIT:-120}" "$@" >"$work/out" \
        2>/dev/null && status= || status=" (stopped or failed, exit $?)"
    # time puts a line about the exit status before its own when the command fails.
    set -- $(tail -n 1 "$work/time")
    printf '%-34s %7s s wall %7s s CPU %8d KB%s\n' "$label" "$1" "$2" "$3" "$status"
}

for page in nesting nesting-apart deep-brackets moved-object million-runs million-letters \
    million-letters-tm grid one-point named-fonts chain-tree shared-program shared-metrics \
    cmaps-per-page codes-per-page images-over-text; do
    pdf="$work/$page.pdf"
    option=
    [ "$page" = images-over-text ] && option=--remove_hidden_text
    for form in plain xml wordlist textruns; do
        measure "$page glyphcat -f $form $option" "$glyphcat" $option -f "$form" "$pdf"
    done
    if command -v mutool >/dev/null; then
        measure "$page mutool draw -F txt" mutool draw -F txt -o "$work/mutool.txt" "$pdf"
    fi
    if command -v pdftotext >/dev/null; then
        measure "$page pdftotext" pdftotext "$pdf" "$work/pdftotext.txt"
    fi
done

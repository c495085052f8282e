#!/bin/sh
# glyphcat on a page of n isolated words on one row (n = 2,000 to 16,000): instructions
# (callgrind) and CPU seconds for each n. The merging and flow passes of the text engine
# must grow as n log n, so each doubling of n should about double the instructions.
#
#   bench/row_of_words.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench); GLYPHCAT names another program to measure instead (an older build), and
# WORD_COUNTS other values of n.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=${GLYPHCAT:-$build/src/Apps/Glyphcat/glyphcat}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in ${WORD_COUNTS:-2000 4000 8000 16000}; do
    python3 "$here/row_of_words.py" "$n" "$work/row$n.pdf" || exit 1
    seconds=$( { /usr/bin/time -f %U "$glyphcat" --wordcount "$work/row$n.pdf" >/dev/null; } 2>&1 )
    instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$glyphcat" \
        --wordcount "$work/row$n.pdf" 2>&1 >/dev/null | sed -n 's/.*refs: *//p')
    printf '%6d words: %s instructions, %s s\n' "$n" "$instructions" "$seconds"
done

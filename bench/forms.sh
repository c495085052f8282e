#!/bin/bash
# The cost of the appearance refresh that a form asks for when it is opened, on forms
# written by bench/many_fields.py, each file in its own process: glyphcat's median CPU
# seconds (user + system), and how they grow with the number of widgets (doubling the
# widgets should about double the time):
#   - fields N: N text widgets, nameless kids of one field;
#   - retry N: the same with a last field that cannot be refreshed, so that the refresh runs
#     twice, the second time after erasing every widget's appearance;
#   - long B: one single-line field with a value of B letters at an automatic size.
#
#   bench/forms.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench); GLYPHCAT=path times another program instead. ROUNDS (default 3) runs of each.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=${GLYPHCAT:-$build/src/Apps/Glyphcat/glyphcat}
rounds=${ROUNDS:-3}

if [ ! -x "$glyphcat" ]; then
    echo "forms: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu() {
    /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.3f", $1 + $2 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for spec in "fields 1000" "fields 2000" "retry 1000" "retry 2000" "long 100000" \
    "long 400000"; do
    set -- $spec
    f="$work/$1-$2.pdf"
    python3 "$here/many_fields.py" "$f" "$1" "$2" || continue
    times=()
    for ((r = 0; r < rounds; ++r)); do times+=("$(cpu "$glyphcat" --noprompt --verb 0 "$f")"); done
    printf '%-8s %7s  glyphcat %7.3f s\n' "$1" "$2" "$(printf '%s\n' "${times[@]}" | median)"
done

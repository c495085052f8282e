#!/bin/bash
# Times `glyphcat --pageinfo` against `pdfinfo -box -f 1 -l <pages>` over the same files.
#
#   bench/pageinfo.sh [BUILD_DIR [FILE|FOLDER...]]
#
# BUILD_DIR holds the glyphcat program (src/Apps/Glyphcat/glyphcat; default build/bench).
# Without files: the large manuals of ../shared/corpus/debian-docs and 200 further corpus
# files spread over MANIFEST.tsv (unencrypted ones that pdfinfo is known to open). Every file
# is run by both programs in turn, the order alternating from round to round, so that a
# change of machine load hits both alike; each program gets at most 60 s a file. Prints the
# summed wall times per set and the ratio pdfinfo / glyphcat (above 1: glyphcat is faster);
# the last line times glyphcat given all the files in one run, as it can be used.
# ROUNDS (default 3) sets the number of rounds. Without pdfinfo only glyphcat is timed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
[ $# -gt 0 ] && shift
glyphcat=$build/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-3}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}
timeout_s=60

if [ ! -x "$glyphcat" ]; then
    echo "pageinfo: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
have_pdfinfo=0
command -v pdfinfo >/dev/null 2>&1 && have_pdfinfo=1

# The files of each set, one a line: "set<TAB>path".
list=$(mktemp)
trap 'rm -f "$list"' EXIT
if [ $# -gt 0 ]; then
    for arg in "$@"; do
        if [ -d "$arg" ]; then
            find "$arg" -type f -iname '*.pdf' | sort | sed 's/^/given\t/'
        else
            printf 'given\t%s\n' "$arg"
        fi
    done >"$list"
else
    if [ ! -f "$corpus/MANIFEST.tsv" ]; then
        echo "pageinfo: no corpus folder at $corpus; skipped"
        exit 0
    fi
    for f in "$corpus"/debian-docs/*.pdf; do printf 'manuals\t%s\n' "$f"; done >"$list"
    awk -F'\t' -v dir="$corpus" 'NR > 1 && $6 == "no" && $7 !~ /unopenable/ &&
                                 $1 !~ /^debian-docs\// { files[n++] = $1 }
         END { want = n < 200 ? n : 200
               for (i = 0; i < want; ++i) printf "corpus\t%s/%s\n", dir, files[int(i * n / want)] }' \
        "$corpus/MANIFEST.tsv" >>"$list"
fi

# Page counts for pdfinfo's -l, found before the timing starts.
declare -a sets paths pages
while IFS=$'\t' read -r set path; do
    n=1000000
    if [ "$have_pdfinfo" = 1 ]; then
        found=$(timeout "$timeout_s" pdfinfo "$path" 2>/dev/null | sed -n 's/^Pages: *//p')
        [ -n "$found" ] && n=$found
    fi
    sets+=("$set")
    paths+=("$path")
    pages+=("$n")
done <"$list"

# Wall time in microseconds of one command, its output dropped.
elapsed() {
    local start=${EPOCHREALTIME/./}
    timeout "$timeout_s" "$@" >/dev/null 2>&1
    local end=${EPOCHREALTIME/./}
    echo $((end - start))
}

declare -A mine theirs count
batch=0
for ((r = 0; r < rounds; ++r)); do
    # glyphcat takes many files in one run, which pays its start-up once.
    batch=$((batch + $(elapsed "$glyphcat" --pageinfo --noprompt "${paths[@]}")))
    for i in "${!paths[@]}"; do
        set=${sets[$i]}
        path=${paths[$i]}
        if [ "$have_pdfinfo" = 1 ] && [ $(((r + i) % 2)) = 1 ]; then
            t_theirs=$(elapsed pdfinfo -box -f 1 -l "${pages[$i]}" "$path")
            t_mine=$(elapsed "$glyphcat" --pageinfo --noprompt "$path")
        else
            t_mine=$(elapsed "$glyphcat" --pageinfo --noprompt "$path")
            t_theirs=0
            [ "$have_pdfinfo" = 1 ] &&
                t_theirs=$(elapsed pdfinfo -box -f 1 -l "${pages[$i]}" "$path")
        fi
        mine[$set]=$((${mine[$set]:-0} + t_mine))
        theirs[$set]=$((${theirs[$set]:-0} + t_theirs))
        [ "$r" = 0 ] && count[$set]=$((${count[$set]:-0} + 1))
    done
done

seconds() { awk -v us="$1" 'BEGIN { printf "%9.3f s", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%6.2fx", a / b; else printf "     -" }'; }

echo "glyphcat --pageinfo against pdfinfo -box, $rounds rounds ($glyphcat)"
printf '%-22s %12s %12s %8s\n' "files" "glyphcat" "pdfinfo" "ratio"
total_mine=0
total_theirs=0
for set in manuals corpus given; do
    [ -n "${count[$set]:-}" ] || continue
    total_mine=$((total_mine + mine[$set]))
    total_theirs=$((total_theirs + theirs[$set]))
    if [ "$have_pdfinfo" = 1 ]; then
        printf '%-22s %12s %12s %8s\n' "$set (${count[$set]})" "$(seconds "${mine[$set]}")" \
            "$(seconds "${theirs[$set]}")" "$(ratio "${theirs[$set]}" "${mine[$set]}")"
    else
        printf '%-22s %12s %12s\n' "$set (${count[$set]})" "$(seconds "${mine[$set]}")" "-"
    fi
done
if [ "$have_pdfinfo" = 1 ]; then
    printf '%-22s %12s %12s %8s\n' "all" "$(seconds $total_mine)" "$(seconds $total_theirs)" \
        "$(ratio $total_theirs $total_mine)"
    printf '%-22s %12s %12s %8s\n' "all, one glyphcat run" "$(seconds $batch)" \
        "$(seconds $total_theirs)" "$(ratio $total_theirs $batch)"
else
    echo "pdfinfo is not installed: glyphcat alone timed"
fi

#!/bin/bash
# Times glyphcat's plain text against `pdftotext` and `mutool draw -F txt`, and its XML
# with boxes against `pdftotext -bbox-layout`, over the same files; measures peak memory.
#
#   bench/text.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). The files: the manuals of ../shared/corpus/debian-docs and 200 further
# unencrypted corpus files spread over MANIFEST.tsv. Each file is run by every program in
# turn (one process a file, at most 60 s), the order rotating from round to round so that
# a change of machine load hits all alike; glyphcat is also timed given all files of a set
# in one run. Prints pages per second per program and set, the ratios glyphcat / peer
# (above 1: glyphcat is faster), and the peak resident memory of each program on the
# largest manual (/usr/bin/time -v). ROUNDS (default 3) sets the rounds. Peers that are
# not installed are left out.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
rounds=${ROUNDS:-3}
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}
timeout_s=60

if [ ! -x "$glyphcat" ]; then
    echo "text: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
if [ ! -f "$corpus/MANIFEST.tsv" ]; then
    echo "text: no corpus folder at $corpus; skipped"
    exit 0
fi

# The programs compared, by name; argv_of sets `argv` to the command line of one on a file,
# its text going to standard output.
argv_of() {
    case $1 in
    glyphcat) argv=("$glyphcat" --noprompt --verb 0 "$2") ;;
    glyphcat-xml) argv=("$glyphcat" --noprompt --verb 0 -f xml --output_bbox "$2") ;;
    pdftotext) argv=(pdftotext -q -enc UTF-8 "$2" -) ;;
    pdftotext-bbox) argv=(pdftotext -q -enc UTF-8 -bbox-layout "$2" -) ;;
    mutool) argv=(mutool draw -q -F txt -o - "$2") ;;
    esac
}
peers=()
command -v pdftotext >/dev/null 2>&1 && peers+=(pdftotext)
command -v mutool >/dev/null 2>&1 && peers+=(mutool)
# What each glyphcat form is timed against.
declare -A versus=([glyphcat]="${peers[*]}" [glyphcat-xml]="")
command -v pdftotext >/dev/null 2>&1 && versus[glyphcat-xml]="pdftotext-bbox"

# The files of each set with their page counts: "set<TAB>pages<TAB>path".
list=$(mktemp)
trap 'rm -f "$list"' EXIT
awk -F'\t' -v dir="$corpus" 'NR > 1 && $6 == "no" && $5 > 0 && $7 !~ /unopenable/ {
        if ($1 ~ /^debian-docs\//) printf "manuals\t%d\t%s/%s\n", $5, dir, $1
        else files[n++] = $5 "\t" dir "/" $1 }
     END { want = n < 200 ? n : 200
           for (i = 0; i < want; ++i) printf "corpus\t%s\n", files[int(i * n / want)] }' \
    "$corpus/MANIFEST.tsv" >"$list"

declare -a sets paths pages
while IFS=$'\t' read -r set n path; do
    sets+=("$set")
    pages+=("$n")
    paths+=("$path")
done <"$list"

# Wall time in microseconds of one program on one file, its output dropped.
elapsed() {
    local argv
    argv_of "$1" "$2"
    local start=${EPOCHREALTIME/./}
    timeout "$timeout_s" "${argv[@]}" >/dev/null 2>&1
    local end=${EPOCHREALTIME/./}
    echo $((end - start))
}

programs=(glyphcat glyphcat-xml "${peers[@]}")
command -v pdftotext >/dev/null 2>&1 && programs+=(pdftotext-bbox)
declare -A took pagecount batch
for ((r = 0; r < rounds; ++r)); do
    for set in manuals corpus; do
        files=()
        for i in "${!paths[@]}"; do [ "${sets[$i]}" = "$set" ] && files+=("${paths[$i]}"); done
        start=${EPOCHREALTIME/./}
        timeout 3600 "$glyphcat" --noprompt --verb 0 "${files[@]}" >/dev/null 2>&1
        end=${EPOCHREALTIME/./}
        batch[$set]=$((${batch[$set]:-0} + end - start))
    done
    for i in "${!paths[@]}"; do
        set=${sets[$i]}
        n=${#programs[@]}
        for ((k = 0; k < n; ++k)); do
            p=${programs[$(((k + r + i) % n))]}
            t=$(elapsed "$p" "${paths[$i]}")
            took[$p,$set]=$((${took[$p,$set]:-0} + t))
        done
        [ "$r" = 0 ] && pagecount[$set]=$((${pagecount[$set]:-0} + ${pages[$i]}))
    done
done

rate() { awk -v pages="$1" -v us="$2" -v r="$rounds" \
             'BEGIN { if (us > 0) printf "%9.1f", pages * r / (us / 1e6); else printf "        -" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%6.2fx", a / b; else printf "     -" }'; }

echo "pages per second, one process a file, $rounds rounds ($glyphcat)"
for set in manuals corpus; do
    [ -n "${pagecount[$set]:-}" ] || continue
    echo "$set (${pagecount[$set]} pages):"
    for p in glyphcat glyphcat-xml; do
        mine=${took[$p,$set]}
        printf '  %-16s %s p/s\n' "$p" "$(rate "${pagecount[$set]}" "$mine")"
        for q in ${versus[$p]}; do
            theirs=${took[$q,$set]}
            printf '  %-16s %s p/s   glyphcat is %s as fast\n' "$q" \
                "$(rate "${pagecount[$set]}" "$theirs")" "$(ratio "$theirs" "$mine")"
        done
    done
    printf '  %-16s %s p/s   (all files in one glyphcat run)\n' "glyphcat, batch" \
        "$(rate "${pagecount[$set]}" "${batch[$set]}")"
done

if [ -x /usr/bin/time ]; then
    largest=$(ls -S "$corpus"/debian-docs/*.pdf 2>/dev/null | head -1)
    if [ -n "$largest" ]; then
        echo "peak memory on $(basename "$largest"):"
        for p in glyphcat glyphcat-xml "${peers[@]}"; do
            argv_of "$p" "$largest"
            kb=$(/usr/bin/time -v "${argv[@]}" 2>&1 >/dev/null |
                 sed -n 's/.*Maximum resident set size (kbytes): //p')
            printf '  %-16s %8s MB\n' "$p" "$(awk -v k="${kb:-0}" 'BEGIN { printf "%.1f", k / 1024 }')"
        done
    fi
fi

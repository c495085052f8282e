#!/bin/sh
# Folder runs as users make them (bench/folder.py): one glyphcat run over a folder, into
# files and to the console, as plain text and (into files) as word lists and text runs,
# against a loop of one mutool process a file (each with a time
# limit, every run checked to have ended by itself) and against `xargs -P` of glyphcat one
# file a process; first over the mixed documents of bench/make_documents.py, then over 300
# corpus files.
#
#   bench/folder.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). FOLDER_ROUNDS rounds (default 3); skipped without mutool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
if [ ! -x "$glyphcat" ] || ! command -v mutool >/dev/null; then
    echo "folder: no glyphcat program at $glyphcat, or no mutool; skipped"
    exit 0
fi
rounds=${FOLDER_ROUNDS:-3}
if command -v groff >/dev/null; then
    python3 "$here/folder.py" --rounds "$rounds" "$glyphcat"
fi
corpus=${PLX_CORPUS_DIR:-$here/../../shared/corpus}
if [ -f "$corpus/MANIFEST.tsv" ]; then
    python3 "$here/folder.py" --rounds "$rounds" --corpus "$glyphcat"
fi

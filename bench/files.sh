#!/bin/sh
# The per-file CPU aims against mutool and pdftotext (bench/files.py): a sample of 100
# ordinary corpus files, then the five manuals, then five manuals that the corpus does not
# hold (bench/make_documents.py; needs groff), to the console and with `-o`.
#
#   bench/files.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). ROUNDS (default 5) runs of each program for each file; skipped without
# mutool or pdftotext.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
if [ ! -x "$glyphcat" ] || ! command -v mutool >/dev/null || ! command -v pdftotext >/dev/null; then
    echo "files: no glyphcat program at $glyphcat, or no mutool or pdftotext; skipped"
    exit 0
fi
python3 "$here/files.py" --rounds "${ROUNDS:-5}" --set ordinary "$glyphcat"
python3 "$here/files.py" --rounds "${ROUNDS:-5}" --set manuals "$glyphcat"
if command -v groff >/dev/null; then
    python3 "$here/files.py" --rounds "${ROUNDS:-5}" --set generated "$glyphcat"
    python3 "$here/files.py" --rounds "${ROUNDS:-5}" --set generated --to-files "$glyphcat"
fi

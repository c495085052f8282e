#!/bin/sh
# One file a page (bench/output.py): `-o` runs into a fresh folder and over the files of
# the last run, against the same runs to the console, on documents of 1,000 and 10,000
# pages.
#
#   bench/output.sh [BUILD_DIR]
#
# BUILD_DIR holds the release glyphcat program (src/Apps/Glyphcat/glyphcat; default
# build/bench). ROUNDS rounds (default 7).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/bench}
glyphcat=$build/src/Apps/Glyphcat/glyphcat
if [ ! -x "$glyphcat" ]; then
    echo "output: no glyphcat program at $glyphcat; skipped"
    exit 0
fi
python3 "$here/output.py" --rounds "${ROUNDS:-7}" "$glyphcat"

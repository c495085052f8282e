#!/usr/bin/env python3
"""Checks that glyphcat does not break words into single letters where pdftotext does not.

    letter_runs_corpus.py GLYPHCAT [--corpus DIR] [--full | --sample N] [--jobs N]
                                   [--timeout SECONDS] [--known FILE] [--verbose]

A word read as its letters ("T H E P E N G U I N") shows as a run of single-letter words
on one line. For every file the plain text of glyphcat and of pdftotext are read (with the
password of MANIFEST.tsv where one is given) and the runs of four or more single-letter
words on one line are counted in each; glyphcat must not give more such runs than
pdftotext, or the file must be listed with its reason in the known-differences table
(tests/data/Corpus/LetterRunsKnownDifferences.tsv); it must never crash or hang. Letters of
scripts written without spaces (ideographs, kana, hangul) do not count as single-letter
words.

By default a fixed sample of the corpus is checked (with every listed file); --full, or PLX_CORPUS_FULL=1, checks
every file. The corpus folder is $PLX_CORPUS_DIR, else --corpus. Exits 77 (skipped) without
the corpus folder or pdftotext, 1 on a failure, else 0.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import unicodedata

from corpus_common import (SANITIZER, SKIP, CorpusArguments, CorpusFolder, IsFullRun, Part,
                           ReadKnown, ReadManifest, Sample)

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_KNOWN = os.path.join(HERE, "..", "data", "Corpus", "LetterRunsKnownDifferences.tsv")
DEFAULT_SAMPLE = 120
MIN_RUN = 4
ESCAPE = re.compile(r"\\U([0-9A-F]{4})")


def Unescape(text):
    """glyphcat writes the units it cannot print as \\UXXXX."""
    units = []
    last = 0
    for m in ESCAPE.finditer(text):
        units.extend(ord(c) for c in text[last:m.start()])
        units.append(int(m.group(1), 16))
        last = m.end()
    units.extend(ord(c) for c in text[last:])
    data = b"".join(u.to_bytes(2, "little") for u in units if u < 0x10000)
    return data.decode("utf-16-le", "replace")


def IsSingleLetter(word):
    if len(word) != 1 or not word.isalpha():
        return False
    return unicodedata.east_asian_width(word) not in ("W", "F")


def CountLetterRuns(text):
    """The runs of MIN_RUN or more single-letter words, each within one line."""
    runs = 0
    for line in text.splitlines():
        length = 0
        for word in line.split() + [""]:
            if IsSingleLetter(word):
                length += 1
                continue
            if length >= MIN_RUN:
                runs += 1
            length = 0
    return runs


def Run(args, timeout):
    try:
        p = subprocess.run(args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return (p.returncode, p.stdout.decode("utf-8", "replace"),
            p.stderr.decode("utf-8", "replace"))


def Check(glyphcat, corpus, row, timeout):
    """None when the file passes, else why it fails."""
    path = os.path.join(corpus, row.file)
    args = [glyphcat, "--noprompt", "--verb", "0"]
    if row.password:
        args += ["-p", row.password]
    rc, out, err = Run(args + [path], timeout)
    if rc is None:
        return "glyphcat hangs (no answer within %g s)" % timeout
    if rc < 0 or SANITIZER.search(err):
        return "glyphcat crashes (status %d)" % rc
    peer = ["pdftotext", "-q"]
    if row.password:
        peer += ["-opw" if row.owner else "-upw", row.password]
    peer_rc, peer_out, _ = Run(peer + [path, "-"], timeout)
    if peer_rc != 0:
        return None
    ours, theirs = CountLetterRuns(Unescape(out)), CountLetterRuns(peer_out)
    if ours > theirs:
        return "%d runs of single letters, pdftotext %d" % (ours, theirs)
    return None


def main():
    parser = CorpusArguments(__doc__.split("\n\n")[0], DEFAULT_SAMPLE, 60)
    parser.add_argument("--known", default=DEFAULT_KNOWN)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    corpus = CorpusFolder(args)
    if corpus is None:
        return SKIP
    if not shutil.which("pdftotext"):
        print("SKIP: pdftotext is not installed")
        return SKIP
    known = ReadKnown(args.known)
    rows = ReadManifest(corpus)
    full = IsFullRun(args)
    chosen = Part(rows if full else Sample(rows, known, args.sample), corpus, args)
    glyphcat = os.path.abspath(args.glyphcat)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda r: (r.file, Check(glyphcat, corpus, r, args.timeout)),
                                chosen))
    failures = []
    for name, why in results:
        if not why:
            continue
        if name in known and "glyphcat" not in why:
            if args.verbose:
                print("known: %s: %s (%s)" % (name, why, known[name]))
            continue
        failures.append((name, why))
    for name, why in failures:
        print("FAILS: %s: %s" % (name, why))
    print("%s run: %d files, %d with more runs of single letters than pdftotext" %
          ("full" if full else "sample", len(results), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compares glyphcat's plain text with pdftotext's and mutool's over the corpus.

    text_fidelity_corpus.py GLYPHCAT [--corpus DIR] [--compare PATH] [--full | --sample N]
                                     [--jobs N] [--known FILE] [--verbose]

The measures are those of the shared comparison script (../shared/tools/compare-text.py,
or --compare): word-bag F1 and word-order similarity after normalisation. The files that
count are the "clean" ones, where pdftotext gives more than 20 words and pdftotext and
mutool agree with each other (F1 at least 0.95). On each of them glyphcat must reach an F1
against pdftotext of at least 0.95, or the file must be listed with its reason in
tests/data/Corpus/TextKnownDifferences.tsv (which also lists files above the floor whose
remaining difference was judged); it must never crash or hang. The medians and
10th percentiles of F1 and word order are printed.

By default a fixed sample of the corpus is checked (with every listed file); --full, or
PLX_CORPUS_FULL=1, checks every file. Exits 77 (skipped) without the corpus folder, the
comparison script, pdftotext or mutool, 1 on a failure, else 0.
"""
import argparse
import importlib.util
import os
import shutil
import statistics
import sys
import concurrent.futures

from corpus_common import (SHARED, SKIP, CorpusArguments, CorpusFolder, IsFullRun, Part,
                           ReadKnown, ReadManifest, Sample)

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_KNOWN = os.path.join(HERE, "..", "data", "Corpus", "TextKnownDifferences.tsv")
DEFAULT_SAMPLE = 120
F1_FLOOR = 0.95


def LoadComparison(path):
    spec = importlib.util.spec_from_file_location("compare_text", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def Percentile10(values):
    return sorted(values)[len(values) // 10]


def main():
    parser = CorpusArguments(__doc__.split("\n\n")[0], DEFAULT_SAMPLE, 60)
    parser.add_argument("--compare", default=os.path.join(SHARED, "tools", "compare-text.py"))
    parser.add_argument("--known", default=DEFAULT_KNOWN)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    corpus = CorpusFolder(args)
    if corpus is None:
        return SKIP
    if not os.path.isfile(args.compare):
        print("SKIP: no comparison script at", args.compare)
        return SKIP
    for tool in ("pdftotext", "mutool"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            return SKIP
    compare = LoadComparison(args.compare)

    known = ReadKnown(args.known)
    rows = ReadManifest(corpus)
    full = IsFullRun(args)
    chosen = {r.file for r in Part(rows if full else Sample(rows, known, args.sample), corpus,
                                   args)}
    items = [i for i in compare.manifest(corpus)
             if os.path.relpath(i[0], corpus) in chosen]
    settings = argparse.Namespace(glyphcat=os.path.abspath(args.glyphcat),
                                  timeout=args.timeout)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda i: compare.one(settings, i), items))

    failures = []
    clean = []
    for r in results:
        name = os.path.relpath(r["file"], corpus)
        rc = r["rc"].get("glyphcat")
        if rc == "timeout" or (isinstance(rc, int) and rc < 0):
            failures.append("%s: glyphcat %s" % (name, "hangs" if rc == "timeout"
                                                 else "crashes (status %d)" % rc))
            continue
        if r["n"].get("pdftotext", 0) <= 20 or r.get("f1 pdftotext~mutool", 0) < 0.95:
            continue
        clean.append(r)
        f1 = r["f1 glyphcat~pdftotext"]
        if f1 >= F1_FLOOR:
            if name in known:
                # Files above the floor may be listed for a judged difference; say so, so
                # that a line whose reason no longer holds is noticed and dropped.
                print("listed, above the floor (check that its reason still holds): %s "
                      "(F1 %.3f)" % (name, f1))
        elif name in known:
            if args.verbose:
                print("known: %s: F1 %.3f (%s)" % (name, f1, known[name]))
        else:
            failures.append("%s: F1 %.3f against pdftotext (%d words, pdftotext %d)" % (
                name, f1, r["n"].get("glyphcat", 0), r["n"].get("pdftotext", 0)))

    for failure in failures:
        print("FAILS:", failure)
    print("%s run: %d files, %d clean (the peers agree, more than 20 words)" %
          ("full" if full else "sample", len(results), len(clean)))
    for key in ("f1 glyphcat~pdftotext", "ord glyphcat~pdftotext", "f1 glyphcat~mutool",
                "ord glyphcat~mutool", "f1 pdftotext~mutool", "ord pdftotext~mutool"):
        values = [r[key] for r in clean if key in r]
        if values:
            print("  %-24s median %.4f  p10 %.4f  min %.4f" % (
                key, statistics.median(values), Percentile10(values), min(values)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

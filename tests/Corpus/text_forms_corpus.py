#!/usr/bin/env python3
"""Runs every text form of glyphcat over the real PDFs of the corpus.

    text_forms_corpus.py GLYPHCAT [--corpus DIR] [--full | --sample N] [--jobs N]
                                  [--timeout SECONDS]

Each file is converted (with the password of MANIFEST.tsv) in every form into a folder of
its own: plain text with and without dehyphenation, layout, the word list with and without
boxes, XML plain and with each flag and all of them, XML in UTF-16, the text runs, the word
and character counts and the page information. No run may crash (a signal, a sanitizer
report) or take longer than the timeout (60 s), and every XML file written must be
well-formed (a page that failed leaves its file with only the byte-order mark). Failing
pages and unreadable files are fine: they get the program's own messages.

By default a fixed sample of the corpus is checked with a few of the forms so that the
test stays quick under the sanitizers; --full, or PLX_CORPUS_FULL=1, runs every form over
every file. Exits 77 (skipped) without the corpus folder, 1 on a failure, else 0.
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from corpus_common import (SANITIZER, SKIP, CorpusArguments, CorpusFolder, IsFullRun, Part,
                           ReadManifest, Sample)

DEFAULT_SAMPLE = 60

FORMS = {
    "plain": [],
    "nodehyphen": ["--nodehyphen"],
    "layout": ["-f", "layout"],
    "wordlist": ["-f", "wordlist"],
    "wordlist-bbox": ["-f", "wordlist", "--output_bbox"],
    "xml": ["-f", "xml"],
    "xml-bbox": ["-f", "xml", "--output_bbox"],
    "xml-words": ["-f", "xml", "--xml_words_as_elements"],
    "xml-styles": ["-f", "xml", "--xml_output_styles"],
    "xml-all": ["-f", "xml", "--output_bbox", "--xml_words_as_elements",
                "--xml_output_styles"],
    "xml-utf16": ["-f", "xml", "-e", "UTF16", "--output_bbox", "--xml_output_styles"],
    "textruns": ["-f", "textruns"],
    "wordcount": ["--wordcount"],
    "charcount": ["--charcount"],
    "pageinfo": ["--pageinfo"],
}
SAMPLE_FORMS = ("plain", "wordlist-bbox", "xml-all", "xml-utf16", "textruns")


def CheckXml(path):
    with open(path, "rb") as f:
        data = f.read()
    if data in (b"\xef\xbb\xbf", b"\xff\xfe"):
        return ""
    try:
        ElementTree.fromstring(data)
    except ElementTree.ParseError as e:
        return "%s is not well-formed XML: %s" % (os.path.basename(path), e)
    return ""


def CheckFile(program, corpus, row, forms, timeout):
    """The problems of one file, as text ('' when none)."""
    path = os.path.join(corpus, row.file)
    problems = []
    for form in forms:
        with tempfile.TemporaryDirectory() as out:
            args = [program, "--noprompt", "--verb", "0", "-o", out] + FORMS[form]
            if row.password:
                args += ["-p", row.password]
            try:
                p = subprocess.run(args + [path], capture_output=True, timeout=timeout)
            except subprocess.TimeoutExpired:
                problems.append("%s: no answer within %g s" % (form, timeout))
                continue
            text = (p.stderr + p.stdout).decode("utf-8", "replace")
            if p.returncode < 0 or SANITIZER.search(text):
                first = next((l for l in text.splitlines() if SANITIZER.search(l)), "")
                problems.append("%s: crashes (status %d) %s" % (form, p.returncode,
                                                                  first.strip()))
                continue
            for name in sorted(os.listdir(out)):
                if name.endswith(".xml"):
                    problem = CheckXml(os.path.join(out, name))
                    if problem:
                        problems.append("%s: %s" % (form, problem))
                        break
    return "; ".join(problems)


def main():
    args = CorpusArguments(__doc__.split("\n\n")[0], DEFAULT_SAMPLE, 60).parse_args()
    corpus = CorpusFolder(args)
    if corpus is None:
        return SKIP
    rows = ReadManifest(corpus)
    full = IsFullRun(args)
    chosen = Part(rows if full else Sample(rows, {}, args.sample), corpus, args)
    forms = list(FORMS) if full else list(SAMPLE_FORMS)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        problems = list(pool.map(
            lambda r: CheckFile(args.glyphcat, corpus, r, forms, args.timeout), chosen))
    failures = [(row.file, p) for row, p in zip(chosen, problems) if p]
    for name, problem in failures:
        print("FAILS: %s: %s" % (name, problem))
    print("%s run: %d files, %d forms each: %d with a crash, a hang or malformed XML" %
          ("full" if full else "sample", len(chosen), len(forms), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

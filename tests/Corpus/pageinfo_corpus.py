#!/usr/bin/env python3
"""Checks `glyphcat --pageinfo` over the real PDFs of the corpus against pdfinfo.

    pageinfo_corpus.py GLYPHCAT [--corpus DIR] [--full | --sample N] [--jobs N]
                                [--timeout SECONDS] [--known FILE] [--verbose]

Every file is read by glyphcat (with the password of MANIFEST.tsv where one is given); it
must neither crash nor hang, and wherever pdfinfo opens the file too, the page count and
every page's width, height, media box, crop box and rotation must agree with
`pdfinfo -box -f 1 -l N`, or the file must be listed with its reason in the known-differences
table (tests/data/Corpus/PageInfoKnownDifferences.tsv).

By default a fixed sample of the corpus is checked (every file of the known-differences
table among it) so that the test stays quick under the sanitizers; --full, or
PLX_CORPUS_FULL=1 in the environment, checks every file. The corpus folder is
$PLX_CORPUS_DIR, else --corpus. Exits 77 (skipped) when the corpus folder or pdfinfo is
missing, 1 on a crash, a hang or an unexplained disagreement, else 0.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

from corpus_common import (SANITIZER, SKIP, CorpusArguments, CorpusFolder, IsFullRun, Part,
                           ReadKnown, ReadManifest, Sample)

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_KNOWN = os.path.join(HERE, "..", "data", "Corpus", "PageInfoKnownDifferences.tsv")
DEFAULT_SAMPLE = 120
PDFINFO_TIMEOUT = 20

# One page line of glyphcat: width, height, media box, crop box (ten numbers) and rotation.
NUMBER = r"(-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?|-?inf|-?nan)"
GLYPHCAT_PAGE = re.compile(r"^" + r", ".join([NUMBER] * 10) + r", (0|90|180|270)$")
PDFINFO_PAGES = re.compile(r"^Pages:\s+(\d+)\s*$")
PDFINFO_SIZE = re.compile(r"^Page\s+(\d+) size:\s+(\S+) x (\S+) pts")
PDFINFO_ROT = re.compile(r"^Page\s+(\d+) rot:\s+(-?\d+)\s*$")
PDFINFO_BOX = re.compile(r"^Page\s+(\d+) (MediaBox|CropBox):\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$")


def Close(a, b):
    """pdfinfo prints boxes with two decimals, glyphcat six significant digits."""
    if a != a or b != b:  # NaN
        return False
    return abs(a - b) <= 0.011 + 1e-5 * max(abs(a), abs(b))


def Normalised(box):
    x1, y1, x2, y2 = box
    return (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))


class Outcome:
    """What happened to one file: kind is 'agree', 'differ', 'pdfinfo-fails',
    'both-fail' or 'broken' (a crash or a hang), with details."""

    def __init__(self, kind, detail="", glyphcat_failed=False):
        self.kind = kind
        self.detail = detail
        self.glyphcat_failed = glyphcat_failed


def RunGlyphcat(program, path, row, timeout):
    args = [program, "--pageinfo", "--noprompt"]
    if row.password:
        args += ["-p", row.password]
    try:
        p = subprocess.run(args + [path], capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "hangs (no answer within %g s)" % timeout
    out = p.stdout.decode("utf-8", "replace")
    err = p.stderr.decode("utf-8", "replace")
    if p.returncode < 0 or SANITIZER.search(err) or SANITIZER.search(out):
        first = next((l for l in (err + out).splitlines() if SANITIZER.search(l)), "")
        return None, "crashes (status %d) %s" % (p.returncode, first.strip())
    pages, errors = [], []
    for line in out.splitlines():
        m = GLYPHCAT_PAGE.match(line)
        if m:
            numbers = [float(v) for v in m.groups()[:10]]
            pages.append({"width": numbers[0], "height": numbers[1],
                          "media": tuple(numbers[2:6]), "crop": tuple(numbers[6:10]),
                          "rot": int(m.group(11))})
        elif line.startswith("Error: "):
            errors.append(line[len("Error: "):])
    return {"pages": pages, "errors": errors}, None


def RunPdfinfo(path, row, timeout):
    # pdfinfo itself hangs on some hostile files; those count as files it cannot open.
    timeout = min(timeout, PDFINFO_TIMEOUT)
    args = ["pdfinfo", "-box", "-f", "1", "-l", str(row.pages or 1000000)]
    if row.password:
        args += ["-opw" if row.owner else "-upw", row.password]
    try:
        p = subprocess.run(args + [path], capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if p.returncode != 0:
        return None
    count, pages = None, {}
    for line in p.stdout.decode("latin-1").splitlines():
        m = PDFINFO_PAGES.match(line)
        if m:
            count = int(m.group(1))
            continue
        m = PDFINFO_SIZE.match(line)
        if m:
            pages.setdefault(int(m.group(1)), {})["size"] = (float(m.group(2)),
                                                             float(m.group(3)))
            continue
        m = PDFINFO_ROT.match(line)
        if m:
            pages.setdefault(int(m.group(1)), {})["rot"] = int(m.group(2)) % 360
            continue
        m = PDFINFO_BOX.match(line)
        if m:
            key = "media" if m.group(2) == "MediaBox" else "crop"
            pages.setdefault(int(m.group(1)), {})[key] = tuple(float(v) for v in m.groups()[2:])
    if count is None:
        return None
    return {"count": count, "pages": pages}


def Compare(mine, theirs):
    """The disagreements of glyphcat's pages with pdfinfo's, as text ('' when none)."""
    problems = []
    if len(mine["pages"]) != theirs["count"]:
        problems.append("%d pages, pdfinfo %d" % (len(mine["pages"]), theirs["count"]))
    for n, page in enumerate(mine["pages"], start=1):
        other = theirs["pages"].get(n)
        if other is None:
            continue
        where = []
        rot = other.get("rot", 0)
        if page["rot"] != rot:
            where.append("rotation %d, pdfinfo %d" % (page["rot"], rot))
        for key in ("media", "crop"):
            if key in other:
                a, b = Normalised(page[key]), other[key]
                if not all(Close(x, y) for x, y in zip(a, b)):
                    where.append("%s box %s, pdfinfo %s" % (key, " ".join("%g" % v for v in a),
                                                            " ".join("%g" % v for v in b)))
        if "size" in other:
            w, h = other["size"]
            if rot in (90, 270):
                w, h = h, w
            if not (Close(page["width"], w) and Close(page["height"], h)):
                where.append("size %g x %g, pdfinfo (turned) %g x %g" %
                             (page["width"], page["height"], w, h))
        if where:
            problems.append("page %d: %s" % (n, "; ".join(where)))
        if len(problems) >= 4:
            problems.append("...")
            break
    return "; ".join(problems)


def CheckFile(program, corpus, row, timeout):
    path = os.path.join(corpus, row.file)
    mine, broken = RunGlyphcat(program, path, row, timeout)
    if broken:
        return Outcome("broken", broken)
    failed = not mine["pages"] and bool(mine["errors"])
    theirs = RunPdfinfo(path, row, timeout)
    if theirs is None:
        return Outcome("both-fail" if failed else "pdfinfo-fails", "", failed)
    if failed:
        return Outcome("differ", "glyphcat fails: " + mine["errors"][0], True)
    problem = Compare(mine, theirs)
    return Outcome("differ" if problem else "agree", problem)


def main():
    parser = CorpusArguments(__doc__.split("\n\n")[0], DEFAULT_SAMPLE, 120)
    parser.add_argument("--known", default=DEFAULT_KNOWN)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    corpus = CorpusFolder(args)
    if corpus is None:
        return SKIP
    if not shutil.which("pdfinfo"):
        print("SKIP: pdfinfo is not installed")
        return SKIP

    rows = ReadManifest(corpus)
    known = ReadKnown(args.known)
    full = IsFullRun(args)
    chosen = Part(rows if full else Sample(rows, known, args.sample), corpus, args)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        outcomes = list(pool.map(lambda r: CheckFile(args.glyphcat, corpus, r, args.timeout),
                                 chosen))

    counts = {"agree": 0, "differ": 0, "known": 0, "pdfinfo-fails": 0, "both-fail": 0,
              "broken": 0}
    glyphcat_clean_failures = 0
    failures = []
    for row, outcome in zip(chosen, outcomes):
        glyphcat_clean_failures += outcome.glyphcat_failed
        kind = outcome.kind
        if kind == "differ" and row.file in known:
            kind = "known"
            if args.verbose:
                print("known: %s: %s (%s)" % (row.file, outcome.detail, known[row.file]))
        elif kind == "agree" and row.file in known:
            print("now agrees (drop it from the known differences):", row.file)
        elif kind in ("differ", "broken"):
            print("%s: %s: %s" % ("DIFFERS" if kind == "differ" else "BROKEN", row.file,
                                  outcome.detail))
            failures.append(row.file)
        elif args.verbose and kind != "agree":
            print("%s: %s" % (kind, row.file))
        counts[kind] += 1

    print("%s run: %d files checked: %d agree, %d differ as known, %d differ unexplained, "
          "%d not opened by pdfinfo (%d of them by neither tool), %d crash or hang; "
          "glyphcat fails cleanly on %d" %
          ("full" if full else "sample", len(chosen), counts["agree"], counts["known"],
           counts["differ"], counts["pdfinfo-fails"] + counts["both-fail"], counts["both-fail"],
           counts["broken"], glyphcat_clean_failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

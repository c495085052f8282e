"""What the corpus scripts share: the rows of MANIFEST.tsv with their passwords, the
known-differences tables, the fixed sample and the signs of a crash in a program's output."""
import os
import re
import zlib

SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|"
                       r"runtime error:|Segmentation fault|terminate called")


class Row:
    def __init__(self, fields):
        self.file = fields[0]
        self.pages = int(fields[4]) if len(fields) > 4 and fields[4].isdigit() else None
        self.encrypted = fields[5] if len(fields) > 5 else "no"
        self.notes = fields[6] if len(fields) > 6 else ""
        self.password, self.owner = Password(self.encrypted)


def Password(encrypted):
    """The password to open with and whether it is the owner's ('' opens with none)."""
    if not encrypted.startswith("yes") or "empty user password" in encrypted:
        return "", False
    m = re.search(r"user password=([^;( ]+)", encrypted)
    if m:
        return m.group(1), False
    m = re.search(r"owner password=([^;( ]+)", encrypted)
    if m:
        return m.group(1), True
    m = re.search(r"password=([^;( ]+)", encrypted)
    return (m.group(1), False) if m else ("", False)


def ReadManifest(corpus):
    rows = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields and fields[0]:
                rows.append(Row(fields))
    return rows


def ReadKnown(path):
    known = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.strip() or line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                known[fields[0]] = fields[1] if len(fields) > 1 else ""
    return known


def Sample(rows, known, size):
    """A fixed spread of the corpus: files chosen by a hash of their names, plus every
    file with a known difference, so that the table's entries stay checked."""
    if size >= len(rows):
        return rows
    ranked = sorted(rows, key=lambda r: zlib.crc32(r.file.encode("utf-8")))
    chosen = {r.file for r in ranked[:size]}
    return [r for r in rows if r.file in chosen or r.file in known]


SKIP = 77
SHARED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared")


def CorpusArguments(description, sample, timeout):
    """The command line every corpus script takes: GLYPHCAT [--corpus DIR] [--full |
    --sample N] [--jobs N] [--timeout SECONDS] [--part I/N]; the caller adds its own and
    parses."""
    import argparse
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("glyphcat")
    parser.add_argument("--corpus", default=os.path.join(SHARED, "corpus"))
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--sample", type=int, default=sample)
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("PLX_CORPUS_JOBS", 2)))
    parser.add_argument("--timeout", type=float, default=timeout)
    parser.add_argument("--part", type=ParsePart, default=(1, 1),
                        help="check only part I of N of the chosen files (see Part)")
    return parser


def ParsePart(text):
    """"I/N" with 1 <= I <= N as (I, N); ValueError for any other text."""
    match = re.fullmatch(r"([0-9]+)/([0-9]+)", text)
    if not match or not 1 <= int(match.group(1)) <= int(match.group(2)):
        raise ValueError("not a part I/N with 1 <= I <= N: %r" % text)
    return int(match.group(1)), int(match.group(2))


def Part(rows, corpus, args):
    """The rows of part I of N (--part), in their order. The files are dealt out in turn from
    the largest down, so that CTest can run a script as N tests side by side of about equal
    length; every file falls in exactly one part, with all its rows."""
    index, count = args.part
    if count == 1:
        return rows

    def Size(file):
        try:
            return os.path.getsize(os.path.join(corpus, file))
        except OSError:
            return 0

    dealt = sorted({r.file for r in rows}, key=lambda f: (-Size(f), f))
    mine = set(dealt[index - 1::count])
    return [r for r in rows if r.file in mine]


def CorpusFolder(args):
    """The corpus folder ($PLX_CORPUS_DIR, else --corpus), or None after saying why the
    test is skipped."""
    corpus = os.environ.get("PLX_CORPUS_DIR") or args.corpus
    if not os.path.isfile(os.path.join(corpus, "MANIFEST.tsv")):
        print("SKIP: no corpus folder at", corpus)
        return None
    return corpus


def IsFullRun(args):
    return args.full or os.environ.get("PLX_CORPUS_FULL") == "1"

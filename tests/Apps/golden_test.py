#!/usr/bin/env python3
"""Runs glyphcat on the fixture PDFs of pdf_fixtures.py in every output form and compares
the console output and the files written with the golden files of tests/golden/Apps.

    golden_test.py PROGRAM [CASE...]

PLX_UPDATE_GOLDEN=1 writes the golden files instead of comparing (review the diff). A
golden file holds the console output, then each output file with its byte-order mark
named and its text decoded; the temporary folder's path reads <dir>.
"""
import os
import subprocess
import sys
import tempfile

import pdf_fixtures

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "golden", "Apps")
PROGRAM = os.path.abspath(sys.argv[1])
FIXTURES = {"prose.pdf": pdf_fixtures.PROSE, "columns.pdf": pdf_fixtures.COLUMNS,
            "empty.pdf": pdf_fixtures.EMPTY_PAGE, "escapes.pdf": pdf_fixtures.ESCAPES}
ALL = ["prose.pdf", "columns.pdf", "escapes.pdf", "empty.pdf"]

# (golden name, arguments); every fixture is in the current folder.
CASES = [
    # Plain text: dehyphenated by default; the layout form extracts and writes nothing.
    ("plain", ALL),
    ("plain-nodehyphen", ["--nodehyphen", "prose.pdf"]),
    ("plain-noligatures", ["--noligatures", "-a", "1", "prose.pdf"]),
    ("plain-clip", ["-c", "300,0,612,792", "columns.pdf"]),
    ("layout", ["-f", "layout", "prose.pdf", "escapes.pdf"]),
    ("layout-files", ["-f", "layout", "-o", "out", "prose.pdf"]),
    # Word lists, with and without boxes.
    ("wordlist", ["-f", "wordlist"] + ALL),
    ("wordlist-bbox", ["-f", "wordlist", "--output_bbox"] + ALL),
    ("wordlist-punct-break", ["-f", "wordlist", "--punct_break", "-a", "1", "prose.pdf"]),
    # XML plain, with each flag and with all of them.
    ("xml", ["-f", "xml"] + ALL),
    ("xml-bbox", ["-f", "xml", "--output_bbox", "prose.pdf", "escapes.pdf"]),
    ("xml-words", ["-f", "xml", "--xml_words_as_elements", "prose.pdf", "escapes.pdf"]),
    ("xml-styles", ["-f", "xml", "--xml_output_styles", "prose.pdf", "escapes.pdf"]),
    ("xml-all", ["-f", "XML", "--output_bbox", "--xml_words_as_elements",
                 "--xml_output_styles", "columns.pdf"]),
    ("xml-files-utf8", ["-f", "xml", "--output_bbox", "-o", "out", "prose.pdf", "escapes.pdf"]),
    ("xml-files-utf16", ["-f", "xml", "-e", "UTF16", "--xml_output_styles", "-o", "out",
                         "escapes.pdf"]),
    # Text runs as the content shows them.
    ("textruns", ["-f", "textruns", "prose.pdf", "columns.pdf", "empty.pdf"]),
    ("textruns-escapes", ["-f", "textruns", "escapes.pdf"]),
    ("textruns-files-utf8", ["-f", "textruns", "-o", "out", "prose.pdf", "empty.pdf"]),
    ("textruns-files-utf16-digits",
     ["-f", "textruns", "-e", "UTF16", "--digits", "3", "-o", "out", "prose.pdf"]),
    ("textruns-files-prefix", ["-f", "textruns", "--prefix", "run", "-a", "2", "-o", "out",
                               "prose.pdf"]),
    # Counts: the word count wins over the character count, which counts after
    # dehyphenation even with --nodehyphen.
    ("wordcount", ["--wordcount"] + ALL),
    ("charcount", ["--charcount"] + ALL),
    ("charcount-nodehyphen", ["--charcount", "--nodehyphen", "prose.pdf"]),
    ("wordcount-and-charcount", ["--wordcount", "--charcount", "prose.pdf"]),
    ("pageinfo", ["--pageinfo", "prose.pdf", "columns.pdf"]),
    ("pageinfo-files-xml", ["--pageinfo", "-f", "xml", "-o", "out", "columns.pdf"]),
    # One file a page: counter, digits, prefix, UTF-8 and UTF-16, empty pages.
    ("plain-files-utf8", ["-o", "out", "prose.pdf", "escapes.pdf", "empty.pdf"]),
    ("plain-files-utf16", ["-e", "utf-16", "-o", "out", "prose.pdf", "escapes.pdf"]),
    ("plain-files-digits", ["--digits", "4", "-a", "2", "-o", "out", "prose.pdf"]),
    ("plain-files-prefix", ["--prefix", "page", "-o", "out", "prose.pdf"]),
    ("wordlist-files-bbox", ["-f", "wordlist", "--output_bbox", "-o", "out", "escapes.pdf"]),
    ("wordcount-files", ["--wordcount", "-o", "out", "prose.pdf"]),
    ("charcount-files-utf16", ["--charcount", "-e", "UTF16", "-o", "out", "escapes.pdf"]),
]


def describe_file(data):
    if data.startswith(b"\xff\xfe"):
        return "UTF-16LE with byte-order mark\n" + data[2:].decode("utf-16-le", "surrogatepass")
    if data.startswith(b"\xef\xbb\xbf"):
        return "UTF-8 with byte-order mark\n" + data[3:].decode("utf-8", "surrogateescape")
    return "no byte-order mark\n" + data.decode("utf-8", "surrogateescape")


def render(args):
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.path.realpath(tmp)
        for name, data in FIXTURES.items():
            with open(os.path.join(tmp, name), "wb") as f:
                f.write(data)
        p = subprocess.run([PROGRAM] + args, cwd=tmp, capture_output=True, timeout=120)
        text = "$ glyphcat %s\n" % " ".join(a if a else "''" for a in args)
        text += "== exit status %d\n== console\n" % p.returncode
        text += p.stdout.decode("utf-8", "surrogateescape").replace(tmp, "<dir>")
        out = os.path.join(tmp, "out")
        if os.path.isdir(out):
            for name in sorted(os.listdir(out)):
                with open(os.path.join(out, name), "rb") as f:
                    text += "== file %s: %s" % (name, describe_file(f.read()))
        return text


def main():
    update = os.environ.get("PLX_UPDATE_GOLDEN") == "1"
    chosen = sys.argv[2:]
    failed = []
    for name, args in CASES:
        if chosen and name not in chosen:
            continue
        got = render(args)
        path = os.path.join(GOLDEN, name + ".txt")
        if update:
            with open(path, "w", encoding="utf-8", errors="surrogateescape", newline="") as f:
                f.write(got)
            continue
        try:
            with open(path, encoding="utf-8", errors="surrogateescape", newline="") as f:
                expected = f.read()
        except FileNotFoundError:
            expected = None
        if got != expected:
            failed.append(name)
            print("DIFFERS: %s (PLX_UPDATE_GOLDEN=1 regenerates %s)" % (name, path))
            if expected is not None:
                import difflib
                sys.stdout.writelines(difflib.unified_diff(
                    expected.splitlines(True), got.splitlines(True), "golden", "now", n=2))
            else:
                print("no golden file; output was:\n" + got)
    print("golden files: %d cases, %d differ%s" % (
        len(CASES), len(failed), " (updated)" if update else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

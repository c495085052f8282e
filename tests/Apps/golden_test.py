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
            "empty.pdf": pdf_fixtures.EMPTY_PAGE}

# (golden name, arguments); every fixture is in the current folder.
CASES = [
    ("pageinfo", ["--pageinfo", "prose.pdf", "columns.pdf"]),
    ("textruns", ["-f", "textruns", "prose.pdf", "columns.pdf", "empty.pdf"]),
    ("textruns-files-utf8", ["-f", "textruns", "-o", "out", "prose.pdf", "empty.pdf"]),
    ("textruns-files-utf16-digits",
     ["-f", "textruns", "-e", "UTF16", "--digits", "3", "-o", "out", "prose.pdf"]),
    ("textruns-files-prefix", ["-f", "textruns", "--prefix", "run", "-a", "2", "-o", "out",
                               "prose.pdf"]),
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

#!/usr/bin/env python3
"""Annotation check on real files: plx-annotate adds one annotation of every kind to page 1
of a few corpus files; each result must pass `qpdf --check`, and every annotation it lists
must lie inside the crop box and have an appearance that draws something: page 1 is
rendered before and after (grey, the crop box, with pdftoppm and with mutool draw) and some
pixel inside every annotation's rectangle must differ in one of the two renderings.

Usage: annotate_check.py PLX_ANNOTATE
The corpus is read from PLX_CORPUS_DIR (default: ../shared/corpus beside the project);
without it, or without qpdf, pdftoppm or mutool, the check is skipped (exit 77).
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "..", "shared", "corpus")

# (file below the corpus, user password or None): small files of different producers, one
# with a crop box inside its media box and one encrypted.
FILES = [
    ("pysamples/021-pdfa~crazyones-pdfa.pdf", None),
    ("pdfcpu/testWithText.pdf", None),
    ("pdfbox/input~simple-openoffice.pdf", None),
    ("pdfbox/input~PDFBOX-3110-poems-beads-cropbox.pdf", None),
    ("formatcorpus/ebooks~iBooks_Author_1.1__190_~lorem-ipsum-openprintcopypw.pdf", "password"),
]
RESOLUTION = 72
RENDERERS = ("pdftoppm", "mutool")


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P5" or int(fields[3]) > 255:
        raise ValueError("%s: not an 8-bit binary PGM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height]
    return width, height, pixels


def render(renderer, pdf, password, prefix):
    """Page 1 of `pdf` as a grey image of its crop box."""
    if renderer == "pdftoppm":
        cmd = ["pdftoppm", "-f", "1", "-l", "1", "-r", str(RESOLUTION), "-gray", "-cropbox",
               "-singlefile"] + (["-upw", password] if password else []) + [pdf, prefix]
    else:
        cmd = ["mutool", "draw", "-q", "-r", str(RESOLUTION), "-c", "gray", "-o",
               prefix + ".pgm"] + (["-p", password] if password else []) + [pdf, "1"]
    subprocess.run(cmd, check=True, capture_output=True)
    return read_pgm(prefix + ".pgm")


def pixel_box(rect, page):
    """The pixel columns and rows a page rectangle covers on the rendered crop box."""
    x1, y1, x2, y2 = rect
    cx1, cy1, cx2, cy2, degrees = page
    corners = []
    for x, y in ((x1, y1), (x2, y2)):
        if degrees == 90:
            u, v = y - cy1, x - cx1
        elif degrees == 180:
            u, v = cx2 - x, y - cy1
        elif degrees == 270:
            u, v = cy2 - y, cx2 - x
        else:
            u, v = x - cx1, cy2 - y
        corners.append((u * RESOLUTION / 72.0, v * RESOLUTION / 72.0))
    (u1, v1), (u2, v2) = corners
    return (int(min(u1, u2)), int(min(v1, v2)), int(max(u1, u2)) + 1, int(max(v1, v2)) + 1)


def inside(rect, page):
    """Whether an annotation's rectangle lies within the page's crop box (to a rounding of
    the printed numbers)."""
    x1, y1, x2, y2 = rect
    cx1, cy1, cx2, cy2 = page[:4]
    slack = 0.01
    return x1 >= cx1 - slack and y1 >= cy1 - slack and x2 <= cx2 + slack and y2 <= cy2 + slack


def differs(before, after, box):
    width, height, a = before
    _, _, b = after
    c1, r1, c2, r2 = box
    for row in range(max(r1, 0), min(r2, height)):
        start = row * width
        if a[start + max(c1, 0):start + min(c2, width)] != b[start + max(c1, 0):start + min(c2, width)]:
            return True
    return False


def check_file(tool, corpus, name, password, work):
    source = os.path.join(corpus, name)
    target = os.path.join(work, "annotated.pdf")
    cmd = [tool] + (["-p", password] if password else []) + [source, target]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        return ["plx-annotate failed (%d): %s" % (run.returncode, run.stderr.strip())]
    lines = run.stdout.split("\n")
    page = [float(v) for v in lines[0].split()[1:5]] + [int(lines[0].split()[5])]
    faults = []
    qpdf = ["qpdf", "--check"] + (["--password=" + password] if password else []) + [target]
    checked = subprocess.run(qpdf, capture_output=True, text=True)
    if checked.returncode != 0:
        faults.append("qpdf --check (%d): %s" % (checked.returncode,
                                                  (checked.stdout + checked.stderr).strip()))
    # Renderers leave some kinds out (links, attachments, sounds), so a kind passes when
    # one of them shows it.
    images = []
    for renderer in RENDERERS:
        before = render(renderer, source, password, os.path.join(work, renderer + "-before"))
        after = render(renderer, target, password, os.path.join(work, renderer + "-after"))
        if (before[0], before[1]) != (after[0], after[1]):
            return faults + ["%s renders the page at another size after annotating" % renderer]
        images.append((before, after))
    drawn = 0
    for line in lines[1:]:
        fields = line.split()
        if not fields:
            continue
        if len(fields) != 5:
            faults.append("%s: no appearance generated" % fields[0])
            continue
        rect = [float(v) for v in fields[1:]]
        if not inside(rect, page):
            faults.append("%s: %s is not inside the crop box %s" % (fields[0], fields[1:], page[:4]))
        if not any(differs(b, a, pixel_box(rect, page)) for b, a in images):
            faults.append("%s: nothing drawn in %s" % (fields[0], fields[1:]))
        drawn += 1
    if drawn == 0:
        faults.append("no annotation listed")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tool = sys.argv[1]
    corpus = os.environ.get("PLX_CORPUS_DIR", DEFAULT_CORPUS)
    if not os.path.isdir(corpus):
        print("skipped: no corpus at %s" % corpus)
        return SKIP
    for needed in ("qpdf",) + RENDERERS:
        if shutil.which(needed) is None:
            print("skipped: %s is not installed" % needed)
            return SKIP
    failed = 0
    for name, password in FILES:
        with tempfile.TemporaryDirectory(prefix="plx-annotate-") as work:
            faults = check_file(tool, corpus, name, password, work)
        status = "ok" if not faults else "FAILED"
        print("%s: %s" % (name, status))
        for fault in faults:
            print("    " + fault)
        failed += bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

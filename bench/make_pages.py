#!/usr/bin/env python3
"""Writes the PDF files that the bench scripts time.

  bench/make_pages.py FOLDER [NAME...]

Without names: FOLDER/helvetica-page.pdf (a page of text in the standard Helvetica font, not
embedded) and FOLDER/million-words.pdf (a page of one million words). Other names:

  colour-lines      30 pages of text whose lines are set apart by 1.5 million lines of
                    `r g b rg r g b RG` in all, as a typesetter that sets the colour at every
                    turn writes them (bench/aims.sh)
  pages-1000        1,000 pages like the Helvetica page, each its own text (bench/output.sh)
  pages-10000       the same with 10,000 pages
"""

import os
import sys
import zlib

from pdf_file import write_pdf as write_pdf_file

FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(content):
    data = zlib.compress(content, 6)
    return b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pages(path, contents, width=612, height=792):
    """A document of one page a content, all in Helvetica (object 3)."""
    count = len(contents)
    kids = b" ".join(b"%d 0 R" % (4 + 2 * i) for i in range(count))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % count,
        FONT,
    ]
    for i, content in enumerate(contents):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] " % (width, height) +
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (5 + 2 * i))
        objects.append(stream(content))
    write_pdf_file(path, objects, version=b"1.4")


def write_page(path, content, width=612, height=792):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] " % (width, height) +
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        FONT,
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    write_pdf_file(path, objects, version=b"1.4")


WORDS = (b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         b"incididunt ut labore et dolore magna aliqua").split()


def text_lines(seed, count=50):
    return [b" ".join(WORDS[(i * 7 + seed * 5 + k) % len(WORDS)] for k in range(12))
            for i in range(count)]


def helvetica_page(seed=0):
    # Fifty lines of about twelve words, as a memo or a letter has them.
    lines = [b"BT /F1 10 Tf 12 TL 56 740 Td"]
    for line in text_lines(seed):
        lines.append(b"(" + line + b") Tj T*")
    lines.append(b"ET")
    return b"\n".join(lines)


def numbered_page(n):
    # The Helvetica page with its number at the top, so that no two pages are alike.
    return b"BT /F1 10 Tf 56 760 Td (Page %d) Tj ET\n" % n + helvetica_page(n)


def colour_page(n, colour_lines):
    # Every line of text comes with the colour set again and again, as the colour stacks of
    # some typesetters write it around each piece of a line.
    lines = [b"BT /F1 10 Tf 12 TL 56 740 Td"]
    text = text_lines(n)
    between = colour_lines // len(text)
    for line in text:
        lines.extend([b"0 0 0 rg 0 0 0 RG"] * between)
        lines.append(b"(" + line + b") Tj T*")
    lines.append(b"ET")
    return b"\n".join(lines)


def million_words():
    # 2000 lines of 500 words in half-point type, each line one string, on a page that
    # holds them all.
    lines = [b"BT /F1 0.5 Tf 0.6 TL 4 1296 Td"]
    for i in range(2000):
        words = [WORDS[(i + k) % len(WORDS)] + b"%d" % (k % 10) for k in range(500)]
        lines.append(b"(" + b" ".join(words) + b") Tj T*")
    lines.append(b"ET")
    return b"\n".join(lines)


MAKERS = {
    "helvetica-page": lambda path: write_page(path, helvetica_page()),
    "million-words": lambda path: write_page(path, million_words(), 1300, 1300),
    "colour-lines": lambda path: write_pages(path, [colour_page(n, 50_000) for n in range(30)]),
    "pages-1000": lambda path: write_pages(path, [numbered_page(n) for n in range(1, 1001)]),
    "pages-10000": lambda path: write_pages(path, [numbered_page(n) for n in range(1, 10001)]),
}


def main():
    if len(sys.argv) < 2 or any(name not in MAKERS for name in sys.argv[2:]):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or ["helvetica-page", "million-words"]:
        MAKERS[name](os.path.join(folder, name + ".pdf"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the PDF files that bench/aims.sh times: a page of text in the standard Helvetica
font (not embedded), and a page of one million words.

  bench/make_pages.py FOLDER     writes FOLDER/helvetica-page.pdf and FOLDER/million-words.pdf
"""

import os
import sys

from pdf_file import write_pdf as write_pdf_file


def write_page(path, content, width=612, height=792):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] " % (width, height) +
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    write_pdf_file(path, objects, version=b"1.4")


WORDS = (b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         b"incididunt ut labore et dolore magna aliqua").split()


def helvetica_page():
    # Fifty lines of about twelve words, as a memo or a letter has them.
    lines = [b"BT /F1 10 Tf 12 TL 56 740 Td"]
    for i in range(50):
        words = [WORDS[(i * 7 + k) % len(WORDS)] for k in range(12)]
        lines.append(b"(" + b" ".join(words) + b") Tj T*")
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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_page(os.path.join(folder, "helvetica-page.pdf"), helvetica_page())
    write_page(os.path.join(folder, "million-words.pdf"), million_words(), 1300, 1300)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a page of n isolated two-letter words on one row, for bench/row_of_words.sh.

  bench/row_of_words.py N PATH
"""

import sys
import zlib

from pdf_file import write_pdf


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    n, path = int(sys.argv[1]), sys.argv[2]
    # Two-letter words five units apart at size 1: gaps of about four heights.
    content = ("BT /F1 1 Tf " +
               "".join("1 0 0 1 %d 50 Tm (ab) Tj " % (5 * i + 10) for i in range(n)) +
               "ET").encode()
    data = zlib.compress(content, 9)
    write_pdf(path, [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 100] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>" % (5 * n + 20),
        b"<< /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream" % (len(data), data),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])


if __name__ == "__main__":
    main()

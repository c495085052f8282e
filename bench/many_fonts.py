#!/usr/bin/env python3
"""Writes a PDF of PAGES pages, each showing a line in every one of FONTS embedded Type 1
fonts (each font with a program stream of its own, the URW fonts of fonts-urw-base35 in
turn): more fonts than a document keeps built at once, as in large manuals of many fonts.

Usage: bench/many_fonts.py OUTPUT FONTS PAGES
"""
import os
import sys
import zlib

from pdf_file import write_pdf

URW = "/usr/share/fonts/type1/urw-base35"
STEMS = ["NimbusSans-Regular", "NimbusSans-Bold", "NimbusRoman-Regular", "NimbusRoman-Bold",
         "NimbusMonoPS-Regular", "NimbusSans-Italic", "NimbusRoman-Italic", "P052-Roman",
         "C059-Roman", "URWBookman-Light", "URWGothic-Book", "NimbusSansNarrow-Regular"]
out_path, fonts, pages = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
objs = []
def add(body):
    objs.append(body); return len(objs)
def stream(d, data):
    return b"<< " + d + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
font_refs = []
for i in range(fonts):
    data = open(os.path.join(URW, STEMS[i % len(STEMS)] + ".t1"), "rb").read()
    e = data.find(b"eexec") + 5
    while data[e:e+1] in (b"\r", b"\n"): e += 1
    m = data.rfind(b"cleartomark"); z = m
    n0 = 0
    while n0 < 512:
        z -= 1
        if data[z:z+1] == b"0": n0 += 1
    ff = add(stream(b"/Filter /FlateDecode /Length1 %d /Length2 %d /Length3 %d" % (e, z - e, len(data) - z), zlib.compress(data, 6)))
    fd = add(b"<< /Type /FontDescriptor /FontName /F%dFont /Flags 32 /FontBBox [-200 -300 1100 1000] /ItalicAngle 0 /Ascent 750 /Descent -250 /CapHeight 700 /StemV 80 /FontFile %d 0 R >>" % (i, ff))
    f = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /F%dFont /FirstChar 32 /LastChar 126 /Widths [%s] /FontDescriptor %d 0 R >>" % (i, b" ".join([b"600"] * 95), fd))
    font_refs.append(f)
res = add(b"<< /Font << " + b" ".join(b"/F%d %d 0 R" % (i, r) for i, r in enumerate(font_refs)) + b" >> >>")
pages_num = len(objs) + 1 + 2 * pages
kids = []
for p in range(pages):
    lines = []
    for i in range(fonts):
        y = 760 - (i % 60) * 12
        lines.append(b"BT /F%d 10 Tf %d %d Td (Page %d line %d in font %d: the quick brown fox) Tj ET" % (i, 40 + 280 * (i // 60), y, p + 1, i, i))
    c = add(stream(b"", b"\n".join(lines)))
    kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources %d 0 R /Contents %d 0 R >>" % (pages_num, res, c)))
assert len(objs) + 1 == pages_num
add(b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(b"%d 0 R" % k for k in kids)))
cat = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages_num)
write_pdf(out_path, objs, root=cat)

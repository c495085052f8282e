#!/usr/bin/env python3
"""Writes a one-page PDF whose form asks for new appearances (/NeedAppearances true):

  fields WIDGETS   WIDGETS text widgets, each a nameless kid of one parent field with a
                   short value and an automatic font size;
  retry WIDGETS    the same followed by a field that cannot be refreshed (it is no widget),
                   so that the whole refresh fails and runs again without the appearances;
  long BYTES       one single-line text widget whose value is BYTES letters, at an
                   automatic font size.

Usage: bench/many_fields.py OUTPUT fields|retry|long COUNT
"""
import sys

out_path, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
objs = []


def add(body):
    objs.append(body)
    return len(objs)


# Objects 1 to 4 are fixed: catalog, pages, page, form (filled in at the end).
for _ in range(4):
    add(b"")
helv = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
fields, annots = [], []
if kind in ("fields", "retry"):
    parent = add(b"")
    kids = []
    for i in range(count):
        y = 20 + (i % 35) * 20
        x = 20 + (i // 35) % 5 * 110
        kids.append(add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /Parent %d 0 R "
                        b"/Rect [%d %d %d %d] >>" % (parent, x, y, x + 100, y + 16)))
    objs[parent - 1] = (b"<< /FT /Tx /T (name) /V (Widget value) /DA (/Helv 0 Tf 0 g) /Kids [%s] >>"
                        % b" ".join(b"%d 0 R" % k for k in kids))
    fields.append(parent)
    annots += kids
    if kind == "retry":
        fields.append(add(b"<< /FT /Tx /T (nowidget) /V (x) >>"))
elif kind == "long":
    widget = add(b"<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Tx /T (long) "
                 b"/DA (/Helv 0 Tf 0 g) /Rect [20 700 400 720] /V (%s) >>" % (b"a" * count))
    fields.append(widget)
    annots.append(widget)
else:
    sys.exit("kind is fields, retry or long")

refs = lambda nums: b" ".join(b"%d 0 R" % n for n in nums)
objs[0] = b"<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>"
objs[1] = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
objs[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
           % refs(annots))
objs[3] = (b"<< /Fields [%s] /NeedAppearances true /DR << /Font << /Helv %d 0 R >> >> >>"
           % (refs(fields), helv))
out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for n, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(out_path, "wb").write(out)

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

from pdf_file import write_pdf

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
write_pdf(out_path, objs)

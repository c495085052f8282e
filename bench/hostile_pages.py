#!/usr/bin/env python3
"""Writes the pages that bench/hostile.sh measures: forty levels of forms each drawing the
next twice (a small file that asks for 2^40 form draws), at one place or each time at a place
of its own, two damaged files that ask much of the repair (20,479 brackets left open between
the objects of a page, whose table is lost; an object that is not where its table says, after
8 MB of image data), a page of a million runs (each word
shown by its own Tj, set far apart), a page of a million letters each shown by its own Tj
(running text, as some producers write it; and the same letters each placed by a text
matrix of its own), a grid of 300 x 300 cells and 20,000 runs drawn
at one point (what a damaged stream leaves whose numbers fail, so that every Tm puts its run
at the place of the last one read), a document of 4,000 pages, each in a font without its
program named apart by its subset tag, a page tree written as a chain 20,000 levels deep,
two pages of hundreds of fonts that share one object: an embedded program, and a width
array and a /ToUnicode CMap, and three documents that ask much of what is kept from page to
page or of hidden text: 40 pages each with a font of its own whose /ToUnicode holds 262,144
mappings, 100 pages each showing all 65,536 codes of a font of its own, and a page of
100,000 runs under 100,000 images drawn after them (read with --remove_hidden_text).

  bench/hostile_pages.py FOLDER     writes FOLDER/nesting.pdf, nesting-apart.pdf,
                                    deep-brackets.pdf, moved-object.pdf, million-runs.pdf,
                                    million-letters.pdf, million-letters-tm.pdf,
                                    grid.pdf, one-point.pdf,
                                    named-fonts.pdf, chain-tree.pdf, shared-program.pdf,
                                    shared-metrics.pdf, cmaps-per-page.pdf,
                                    codes-per-page.pdf, images-over-text.pdf
"""

import os
import random
import struct
import sys
import zlib

from pdf_file import write_pdf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(data, entries=b""):
    return b"<< %s /Length %d >>\nstream\n" % (entries, len(data)) + data + b"\nendstream"


def page(content, size, xobjects=b""):
    return [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 4 0 R"
            b" >> /XObject << %s >> >> /Contents 5 0 R >>" % (size, size, xobjects),
            FONT, stream(content)]


def nesting(levels=40, apart=False):
    # Each level draws the next twice: at one place, or (apart) the second time moved by a
    # fraction of a point of its own, so that every draw of the deepest form is at a place
    # of its own.
    objects = page(b"BT /F1 12 Tf 72 720 Td (Before) Tj ET /X Do", 792 if apart else 612,
                   b"/X 6 0 R")
    for i in range(levels):
        last = i + 1 == levels
        resources = b"<< /Font << /F1 4 0 R >> %s >>" % (
            b"" if last else b"/XObject << /X %d 0 R >>" % (7 + i))
        move = b" 1 0 0 1 %.12f 0 cm" % 0.5 ** (i + 1) if apart else b""
        content = (b"BT /F1 12 Tf 72 200 Td (Deepest) Tj ET" if last else
                   b"BT /F1 12 Tf 72 %d Td (Level %d) Tj ET /X Do%s /X Do"
                   % (650 - 10 * i, i, move))
        objects.append(stream(content, b"/Type /XObject /Subtype /Form /BBox [0 0 612 792]"
                                       b" /Resources " + resources))
    return objects


def deep_brackets(path, brackets=20479):
    # The objects of a page, then brackets left open, then a trailer without a table: the
    # repair reads the brackets, which pass the nesting limit once a thousand.
    objects = page(b"BT /F1 12 Tf 72 720 Td (Repaired) Tj ET", 792)
    data = b"%PDF-1.4\n" + b"".join(b"%d 0 obj\n%s\nendobj\n" % (number, body)
                                    for number, body in enumerate(objects, 1))
    data += b"[" * brackets + b"\ntrailer\n<< /Root 1 0 R >>\nstartxref\n0\n%%EOF\n"
    with open(path, "wb") as f:
        f.write(data)


def moved_object(path, image_bytes=8 << 20):
    # A page drawing an image of 8 MB of data (uncompressed, as a scanner may leave it) whose
    # font is listed five bytes off its header: the object is looked for in the whole file.
    objects = page(b"BT /F1 12 Tf 72 720 Td (Moved) Tj ET /Im1 Do", 792, b"/Im1 6 0 R")
    objects.append(stream(random.Random(1).randbytes(image_bytes),
                          b"/Type /XObject /Subtype /Image /Width 1024 /Height %d"
                          b" /ColorSpace /DeviceGray /BitsPerComponent 8" % (image_bytes >> 10)))
    write_pdf(path, objects)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    # The entries of the table start on the line after "xref" and its "0 N" line.
    entry = data.index(b"\n", data.index(b"\n", data.rindex(b"\nxref\n") + 1) + 1) + 1 + 20 * 4
    data[entry:entry + 10] = b"%010d" % (int(data[entry:entry + 10]) + 5)
    with open(path, "wb") as f:
        f.write(data)


def million_runs():
    # 2000 lines of 500 words in half-point type, each word its own string.
    lines = [b"BT /F1 0.5 Tf 4 1296 Td"]
    for i in range(2000):
        lines.append(b"".join(b"(w%d) Tj 2.6 0 Td " % ((i + k) % 1000) for k in range(500)) +
                     b"%g -0.6 Td" % -(2.6 * 500))
    lines.append(b"ET")
    return page(b"\n".join(lines), 1300)


# Helvetica's advances of the small letters, in thousandths of the size.
ADVANCES = dict(zip(b"abcdefghijklmnopqrstuvwxyz",
                    [556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                     556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500]))


def million_letters(by_matrices=False):
    # 1000 lines of 200 words of five letters in 1-point type, each letter its own string set
    # at its advance, a space's advance between words: moved to by Td, or placed by a text
    # matrix of its own (to three decimals, as producers that place letters so write them).
    lines = [b"BT /F1 1 Tf" if by_matrices else b"BT /F1 1 Tf 4 1296 Td"]
    for i in range(1000):
        line, x = [], 0
        for k in range(200):
            for j in range(5):
                letter = 97 + (i + 3 * k + j) % 26
                if by_matrices:
                    line.append(b"1 0 0 1 %.3f %g Tm (%c) Tj" % (4 + x / 1000, 1296 - 1.25 * i, letter))
                else:
                    line.append(b"(%c) Tj %g 0 Td" % (letter, ADVANCES[letter] / 1000))
                x += ADVANCES[letter]
            if not by_matrices:
                line.append(b"0.278 0 Td")
            x += 278
        lines.append(b" ".join(line) + (b"" if by_matrices else b" %g -1.25 Td" % (-x / 1000)))
    lines.append(b"ET")
    return page(b"\n".join(lines), 1300)


def grid(n=300):
    # n rows of n cells, each cell a number placed on its own.
    cells = [b"BT /F1 2 Tf %g %g Td (%d) Tj ET" % (4 + 4.2 * c, 1290 - 4.2 * r, (r * n + c) % 997)
             for r in range(n) for c in range(n)]
    return page(b"\n".join(cells), 1300)


def one_point(n=20000):
    # n runs, each its own text, all set at one point.
    runs = [b"1 0 0 1 650 650 Tm (a%d) Tj" % i for i in range(n)]
    return page(b"BT /F1 10 Tf\n" + b"\n".join(runs) + b"\nET", 1300)


def named_fonts(n=4000):
    # n pages, each in a font without its program whose name carries a subset tag of its own
    # (as a producer that drops embedded fonts leaves them): a system font stands in for
    # each, asked for by a name no page shares.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    widths = b"/FirstChar 32 /LastChar 126 /Widths [%s]" % b" ".join([b"556"] * 95)
    for i in range(n):
        at = len(objects) + 1
        kids.append(b"%d 0 R" % at)
        tag = bytes(65 + (i // 26 ** k) % 26 for k in range(6))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources"
                       b" << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>" % (at + 1, at + 2))
        objects.append(b"<< /Type /Font /Subtype /TrueType /BaseFont /%s+Arial %s"
                       b" /FontDescriptor << /Type /FontDescriptor /FontName /%s+Arial /Flags 32"
                       b" /FontBBox [-665 -325 2000 1040] /ItalicAngle 0 /Ascent 905"
                       b" /Descent -212 /CapHeight 716 /StemV 80 >> >>" % (tag, widths, tag))
        objects.append(stream(b"BT /F1 12 Tf 72 720 Td (Page %d in a font of its own) Tj ET"
                              % (i + 1)))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), n)
    return objects


def chain_tree(n=20000):
    # A page tree written as a chain, n levels deep: each node holds a page and the next
    # node, and no level gives /CropBox or /Rotate, so that every page's inherited entries
    # are looked for up the whole chain.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    first_page = 2 + n
    for k in range(n):
        kids = b"%d 0 R" % (first_page + 2 * k)
        if k + 1 < n:
            kids += b" %d 0 R" % (3 + k)
        parent = b" /Parent %d 0 R" % (1 + k) if k else b""
        objects.append(b"<< /Type /Pages /Kids [%s] /Count %d%s >>" % (kids, n - k, parent))
    for k in range(n):
        objects.append(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources"
                       b" << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                       % (2 + k, first_page + 2 * n, first_page + 2 * k + 1))
        objects.append(stream(b"BT /F1 12 Tf 72 720 Td (Page %d of a chain) Tj ET" % (k + 1)))
    objects.append(FONT)
    return objects


def shared_program(n=200, padding=40 << 20):
    # n TrueType fonts drawn side by side on one page, all of one embedded program (the
    # tests' TextUnicode.ttf followed by `padding` zero bytes, which inflate from a few
    # kilobytes): a program is decoded once however many fonts show it.
    program = open(os.path.join(ROOT, "tests", "data", "Font", "TextUnicode.ttf"), "rb").read()
    program += bytes(padding)
    return fonts_page(n, shared=stream(zlib.compress(program, 9),
                                       b"/Length1 %d /Filter /FlateDecode" % len(program)),
                      font=lambda i, at: [
                          b"<< /Type /Font /Subtype /TrueType /BaseFont /Shared%d /FirstChar 65"
                          b" /LastChar 66 /Widths [500 600] /FontDescriptor %d 0 R >>" % (i, at + 1),
                          b"<< /Type /FontDescriptor /FontName /Shared%d /Flags 32 /FontBBox"
                          b" [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200"
                          b" /StemV 80 /FontFile2 3 0 R >>" % i])


def shared_metrics(n=300, groups=200000, entries=5000000):
    # n CID fonts drawn side by side on one page, all with one /W array of `groups` width
    # groups and one /ToUnicode CMap of `entries` mappings (sections of 100, more than a
    # table takes): each is read once however many fonts use it.
    widths = b"[" + b" ".join(b"%d [500 600]" % (2 * i) for i in range(groups)) + b"]"
    line = b"<0041> <0041>\n"
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            + (b"100 beginbfchar\n" + line * 100 + b"endbfchar\n") * (entries // 100)
            + b"endcmap CMapName currentdict /CMap defineresource pop end end")
    objects = fonts_page(n, shared=widths, font=lambda i, at: [
        b"<< /Type /Font /Subtype /Type0 /BaseFont /Shared%d /Encoding /Identity-H"
        b" /DescendantFonts [%d 0 R] /ToUnicode 4 0 R >>" % (i, at + 1),
        b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Shared%d /CIDSystemInfo"
        b" << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /W 3 0 R >>" % i],
        text=b"<00410042>")
    objects[3] = stream(zlib.compress(cmap, 9), b"/Filter /FlateDecode")
    return objects


def cmap_fonts(n, content, descendant, to_unicode=None):
    # n pages sharing `content`, each with its own Type 0 font (Identity-H, with a
    # descriptor) as /F1, its descendant dictionary `descendant` and /ToUnicode stream
    # `to_unicode` (none when null).
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>"
               % (b" ".join(b"%d 0 R" % (5 + 4 * i) for i in range(n)), n),
               b"<< /Type /FontDescriptor /FontName /Foo /Flags 4 /FontBBox [0 -200 1000 900]"
               b" /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
               content]
    for i in range(n):
        at = 5 + 4 * i
        unicode = b" /ToUnicode %d 0 R" % (at + 3) if to_unicode else b""
        objects += [
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources"
            b" << /Font << /F1 %d 0 R >> >> /Contents 4 0 R >>" % (at + 1),
            b"<< /Type /Font /Subtype /Type0 /BaseFont /Foo%d /Encoding /Identity-H"
            b" /DescendantFonts [%d 0 R]%s >>" % (i, at + 2, unicode),
            descendant % (i,), to_unicode or b"null"]
    return objects


def cmaps_per_page(n=40, entries=262144):
    # Each page's font has a /ToUnicode of its own, as full as a CMap table gets: fonts keep
    # one at a time, and what is kept for later pages stays within its bound.
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            b"1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
            + b"".join(b"100 beginbfchar\n"
                       + b"".join(b"<%08X> <%04X>\n" % (k, 0x4E00 + k % 20000)
                                  for k in range(start, start + 100))
                       + b"endbfchar\n" for start in range(0, entries, 100))
            + b"endcmap CMapName currentdict /CMap defineresource pop end end")
    return cmap_fonts(n, stream(b"BT /F1 12 Tf 72 700 Td <00000001> Tj ET"),
                      b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo%d /CIDSystemInfo"
                      b" << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                      b" /FontDescriptor 3 0 R /W [0 [500]] >>",
                      stream(zlib.compress(cmap, 9), b"/Filter /FlateDecode"))


def codes_per_page(n=100, codes=65536):
    # Every page shows all codes of a font of its own, in strings of 64 codes: the boxes
    # measured for earlier pages' glyphs are kept within their bound.
    text = b"".join(struct.pack(">H", code) for code in range(codes))
    lines = []
    for at in range(0, codes, 64):
        chunk = text[2 * at:2 * (at + 64)]
        chunk = chunk.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
        lines.append(b"(" + chunk + b") Tj 0 -0.5 Td")
    content = b"BT /F1 1 Tf 10 780 Td " + b"\n".join(lines) + b" ET"
    return cmap_fonts(n, stream(zlib.compress(content, 9), b"/Filter /FlateDecode"),
                      b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Foo%d /CIDSystemInfo"
                      b" << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                      b" /FontDescriptor 3 0 R /DW 500 >>")


def images_over_text(n=100000):
    # n runs of two letters, then n small opaque images drawn over other places: text is
    # tested against the images drawn after it, within the page's bound of tests.
    runs = b"\n".join(b"1 0 0 1 %.1f %.1f Tm (ab) Tj" % (i % 300 * 2.0, i // 300 % 390 * 2.0)
                       for i in range(n))
    images = b"\n".join(b"q 1 0 0 1 %.1f %.1f cm /Im1 Do Q" % (i % 500 * 1.2, i // 500 % 600 * 1.3)
                         for i in range(n))
    objects = page(b"BT /F1 2 Tf\n" + runs + b"\nET\n" + images, 792, b"/Im1 6 0 R")
    objects.append(b"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace"
                   b" /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\x00\nendstream")
    return objects


def fonts_page(n, shared, font, text=b"(AB)"):
    # A page showing `text` in each of n fonts: object 3 is `shared`, object 4 null (for the
    # caller to fill), and `font(i, at)` gives the objects of font i, its dictionary first,
    # numbered from `at`.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [5 0 R] /Count 1 >>",
               shared, b"null", None, None]
    names = []
    for i in range(n):
        at = len(objects) + 1
        names.append(b"/F%d %d 0 R" % (i, at))
        objects += font(i, at)
    objects[4] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 %d] /Resources"
                  b" << /Font << %s >> >> /Contents 6 0 R >>" % (12 * n + 20, b" ".join(names)))
    lines = b" ".join(b"/F%d 10 Tf 0 -12 Td %s Tj" % (i, text) for i in range(n))
    objects[5] = stream(b"BT 72 %d Td " % (12 * n + 10) + lines + b" ET")
    return objects


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_pdf(os.path.join(folder, "nesting.pdf"), nesting())
    write_pdf(os.path.join(folder, "nesting-apart.pdf"), nesting(apart=True))
    deep_brackets(os.path.join(folder, "deep-brackets.pdf"))
    moved_object(os.path.join(folder, "moved-object.pdf"))
    write_pdf(os.path.join(folder, "million-runs.pdf"), million_runs())
    write_pdf(os.path.join(folder, "million-letters.pdf"), million_letters())
    write_pdf(os.path.join(folder, "million-letters-tm.pdf"), million_letters(by_matrices=True))
    write_pdf(os.path.join(folder, "grid.pdf"), grid())
    write_pdf(os.path.join(folder, "one-point.pdf"), one_point())
    write_pdf(os.path.join(folder, "named-fonts.pdf"), named_fonts())
    write_pdf(os.path.join(folder, "chain-tree.pdf"), chain_tree())
    write_pdf(os.path.join(folder, "shared-program.pdf"), shared_program())
    write_pdf(os.path.join(folder, "shared-metrics.pdf"), shared_metrics())
    write_pdf(os.path.join(folder, "cmaps-per-page.pdf"), cmaps_per_page())
    write_pdf(os.path.join(folder, "codes-per-page.pdf"), codes_per_page())
    write_pdf(os.path.join(folder, "images-over-text.pdf"), images_over_text())


if __name__ == "__main__":
    main()

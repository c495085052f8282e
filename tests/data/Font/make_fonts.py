#!/usr/bin/python3
"""Writes the small font programs of the font tests (run with Debian's python3-fonttools).

Every glyph is a box, so that outlines are easy to check. Units per em is 2048 for the
TrueType programs and 1000 for the CFF ones. The files are committed; run this script
again only to change them:  /usr/bin/python3 tests/data/Font/make_fonts.py
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

HERE = os.path.dirname(os.path.abspath(__file__))


def box_glyph(pen, x0, y0, x1, y1, quadratic=False):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    if quadratic:
        # One quadratic arc on the top edge.
        pen.qCurveTo(((x0 + x1) // 2, y1 + 200), (x1, y1))
    else:
        pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def tt_glyph(box, quadratic=False):
    pen = TTGlyphPen(None)
    if box:
        box_glyph(pen, *box, quadratic=quadratic)
    return pen.glyph()


def subtable(platform, encoding, mapping, fmt=4):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = platform, encoding, 0
    table.cmap = mapping
    return table


def truetype(name, glyphs, cmaps, post_names=True):
    """glyphs: (name, advance, box or None, quadratic); cmaps: CmapSubtables."""
    order = [g[0] for g in glyphs]
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf({g[0]: tt_glyph(g[2], g[3]) for g in glyphs})
    fb.setupHorizontalMetrics({g[0]: (g[1], g[2][0] if g[2] else 0) for g in glyphs})
    fb.setupHorizontalHeader(ascent=1638, descent=-410)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=1500, sTypoDescender=-500, usWinAscent=1638, usWinDescent=410)
    fb.setupPost(keepGlyphNames=post_names)
    font = fb.font
    if cmaps is None:
        del font["cmap"]
    else:
        font["cmap"].tables = cmaps
    path = os.path.join(HERE, name + ".ttf")
    font.save(path)


def cff(name, family, glyphs, path_suffix):
    """A CFF-flavoured OpenType font, and its bare CFF table beside it. A glyph's box may
    be a list of boxes (one contour each)."""
    order = [g[0] for g in glyphs]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({g[4]: g[0] for g in glyphs if g[4] is not None})
    charstrings = {}
    for gname, advance, box, _, _ in glyphs:
        pen = T2CharStringPen(advance, None)
        for one_box in (box if isinstance(box, list) else [box] if box else []):
            box_glyph(pen, *one_box)
        charstrings[gname] = pen.getCharString()
    fb.setupCFF(name, {"FullName": name}, charstrings, {})
    fb.setupHorizontalMetrics({g[0]: (g[1], 50 if g[2] else 0) for g in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200)
    fb.setupPost()
    font = fb.font
    font.save(os.path.join(HERE, name + ".otf"))
    with open(os.path.join(HERE, name + path_suffix), "wb") as f:
        f.write(font.getTableData("CFF "))


def type1(name, glyphs, encoding):
    """A Type 1 program (PFA) with box glyphs and its own encoding.
    glyphs: (name, advance, box or None); encoding: {code: glyph name}."""
    def charstring(advance, box):
        program = [0, advance, "hsbw"]
        if box:
            x0, y0, x1, y1 = box
            program += [x0, y0, "rmoveto", 0, y1 - y0, "rlineto", x1 - x0, 0, "rlineto",
                        0, y0 - y1, "rlineto", "closepath"]
        cs = T1CharString(program=program + ["endchar"])
        cs.compile()
        encrypted, _ = eexec.encrypt(b"\0\0\0\0" + cs.bytecode, 4330)
        return encrypted

    private = (b"dup /Private 8 dict dup begin\n"
               b"/RD {string currentfile exch readstring pop} executeonly def\n"
               b"/ND {noaccess def} executeonly def\n/NP {noaccess put} executeonly def\n"
               b"/MinFeature {16 16} def\n/password 5839 def\n/lenIV 4 def\n"
               b"/BlueValues [] def\n/Subrs 0 array\n")
    private += b"2 index /CharStrings %d dict dup begin\n" % len(glyphs)
    for gname, advance, box in glyphs:
        data = charstring(advance, box)
        private += b"/%s %d RD " % (gname.encode(), len(data)) + data + b" ND\n"
    private += (b"end\nend\nreadonly put\nnoaccess put\n"
                b"dup /FontName get exch definefont pop\nmark currentfile closefile\n")
    encrypted, _ = eexec.encrypt(b"\0\0\0\0" + private, 55665)
    entries = "".join("dup %d /%s put\n" % (code, g) for code, g in sorted(encoding.items()))
    clear = ("%%!PS-AdobeFont-1.0: %s 001\n11 dict begin\n"
             "/FontInfo 2 dict dup begin /FamilyName (%s) readonly def end readonly def\n"
             "/FontName /%s def\n"
             "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n%s"
             "readonly def\n/PaintType 0 def\n/FontType 1 def\n"
             "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 600 700} readonly def\n"
             "currentdict end\ncurrentfile eexec\n" % (name, name, name, entries)).encode()
    hexdata = encrypted.hex()
    body = "\n".join(hexdata[i:i + 64] for i in range(0, len(hexdata), 64)).encode()
    trailer = b"\n" + (b"0" * 64 + b"\n") * 8 + b"cleartomark\n"
    with open(os.path.join(HERE, name + ".pfa"), "wb") as f:
        f.write(clear + body + trailer)


def main():
    # A text font: glyph names, Unicode and Mac Roman maps. "A" has a quadratic arc.
    text_glyphs = [
        (".notdef", 1024, (100, 0, 900, 1400), False),
        ("space", 512, None, False),
        ("A", 1400, (100, 0, 1300, 1400), True),
        ("B", 1300, (100, 0, 1200, 1400), False),
        ("eacute", 1100, (100, 0, 1000, 1500), False),
        ("ellipsis", 2000, (100, 0, 1900, 200), False),
        ("Omega", 1500, (100, 0, 1400, 1400), False),
    ]
    unicode_map = {0x20: "space", 0x41: "A", 0x42: "B", 0xE9: "eacute", 0x2026: "ellipsis",
                   0x3A9: "Omega"}
    mac_map = {0x20: "space", 0x41: "A", 0x42: "B", 0x8E: "eacute", 0xC9: "ellipsis",
               0xBD: "Omega"}
    truetype("TextUnicodeMac", text_glyphs,
             [subtable(1, 0, mac_map, fmt=0), subtable(3, 1, unicode_map)])
    truetype("TextUnicode", text_glyphs, [subtable(3, 1, unicode_map)])
    # No glyph names, and maps that disagree, so that the map a font uses shows: the Mac
    # map gives code 0x41 glyph "B" and 0x8E glyph "Omega"; the Unicode map gives U+0041
    # glyph "A" and U+00E9 glyph "eacute".
    truetype("Disagree", text_glyphs,
             [subtable(1, 0, {0x41: "B", 0x8E: "Omega"}, fmt=0),
              subtable(3, 1, {0x41: "A", 0xE9: "eacute", 0x2026: "ellipsis"})],
             post_names=False)
    # No cmap table at all: glyphs are found by their names only.
    truetype("NamesOnly", text_glyphs, None)
    # A symbol font: a (3,0) map with its glyphs in the F0xx area.
    symbol_glyphs = [
        (".notdef", 1024, None, False),
        ("bullseye", 1800, (100, 0, 1700, 1700), False),
        ("star", 1600, (100, 0, 1500, 1500), False),
    ]
    truetype("SymbolF0", symbol_glyphs,
             [subtable(3, 0, {0xF041: "bullseye", 0xF042: "star"})], post_names=False)
    # A CFF font with glyph names; the bare CFF table is what /FontFile3 /Type1C holds.
    cff_glyphs = [
        (".notdef", 500, None, False, None),
        ("space", 250, None, False, 0x20),
        ("A", 700, (50, 0, 650, 700), False, 0x41),
        ("B", 600, (50, 0, 550, 700), False, 0x42),
        ("f_i", 900, (50, 0, 850, 700), False, None),
        ("two", 800, [(50, 0, 350, 700), (450, 0, 750, 700)], False, 0x32),
        ("x", 550, (50, 0, 500, 500), False, 0x78),
        ("X", 650, (50, 0, 600, 700), False, 0x58),
        ("l", 300, (50, 0, 130, 750), False, 0x6C),
    ]
    cff("BoxCFF", "Box CFF", cff_glyphs, ".cff")
    # A Type 1 program whose own encoding puts "A" at 65 and "B" at 97.
    type1("BoxType1", [(".notdef", 500, None), ("space", 250, None),
                       ("A", 600, (50, 0, 550, 700)), ("B", 500, (50, 0, 450, 700))],
          {32: "space", 65: "A", 97: "B"})


if __name__ == "__main__":
    main()

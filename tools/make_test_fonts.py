#!/usr/bin/python3
"""Writes the small font programs that the tests read (needs Debian's python3-fonttools).

- tests/data/Font: the programs of the font tests. Every glyph is a box, so that outlines
  are easy to check; units per em is 2048 for the TrueType programs and 1000 for the CFF
  and Type 1 ones.
- tests/data/FontSupport: the fonts that the system-font tests install in their own
  fontconfig configuration. They are drawn on a 2048-unit em, so that tests can tell
  whether metrics were scaled to 1000 units once: the letter "X" is 1400 units wide in
  every font (683.59 in 1000 units), and each family has its own advance for "A" (the sans
  1200, the serif 1300, the mono 1229 like all its glyphs). "A" has one quadratic curve,
  "l" is a rectangle, and "fi" (U+FB01) is a glyph of its own. The CJK family also draws
  U+4E00.

Every head table carries fixed dates, so that running the script again writes the same
bytes. The files are committed; run this only to change them.

Usage: tools/make_test_fonts.py [DATA_FOLDER]   (default: tests/data of this tree)
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable


# Outlines are lists of contours; a contour is a list of (x, y, on_curve) points, an
# off-curve point being the control point of a quadratic arc to the point after it.
def rect(x0, y0, x1, y1):
    return [[(x0, y0, 1), (x0, y1, 1), (x1, y1, 1), (x1, y0, 1)]]


def arched_rect(x0, y0, x1, y1):
    """A box whose top edge is one quadratic arc."""
    return [[(x0, y0, 1), (x0, y1, 1), ((x0 + x1) // 2, y1 + 200, 0), (x1, y1, 1),
             (x1, y0, 1)]]


def draw(pen, contours):
    for contour in contours:
        pen.moveTo(contour[0][:2])
        points = contour[1:]
        i = 0
        while i < len(points):
            x, y, on = points[i]
            if on:
                pen.lineTo((x, y))
                i += 1
            else:
                pen.qCurveTo((x, y), points[i + 1][:2])
                i += 2
        pen.closePath()


def tt_glyph(contours):
    pen = TTGlyphPen(None)
    draw(pen, contours)
    return pen.glyph()


def left_side(contours):
    xs = [p[0] for contour in contours for p in contour]
    return min(xs) if xs else 0


def truetype(upem, outlines, cmap, advances):
    """A TrueType builder with the glyphs of `outlines` (name -> contours, in glyph order),
    the Unicode map `cmap` and the advances of `advances` (name -> units). The caller sets
    up the remaining tables."""
    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder(list(outlines))
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: tt_glyph(contours) for name, contours in outlines.items()})
    fb.setupHorizontalMetrics({name: (advances[name], left_side(contours))
                               for name, contours in outlines.items()})
    return fb


def subtable(platform, encoding, mapping, fmt=4):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID, table.platEncID, table.language = platform, encoding, 0
    table.cmap = mapping
    return table


# ---- tests/data/Font: the programs of the font tests ----

def font_truetype(folder, name, glyphs, cmaps, post_names=True):
    """glyphs: (name, advance, contours); cmaps: CmapSubtables, or None for no cmap table."""
    fb = truetype(2048, {g[0]: g[2] for g in glyphs}, {}, {g[0]: g[1] for g in glyphs})
    fb.setupHead(unitsPerEm=2048)
    fb.setupHorizontalHeader(ascent=1638, descent=-410)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=1500, sTypoDescender=-500, usWinAscent=1638, usWinDescent=410)
    fb.setupPost(keepGlyphNames=post_names)
    font = fb.font
    if cmaps is None:
        del font["cmap"]
    else:
        font["cmap"].tables = cmaps
    font.save(os.path.join(folder, name + ".ttf"))


def font_cff(folder, name, family, glyphs):
    """A CFF-flavoured OpenType font (.otf) and its bare CFF table beside it (.cff), which is
    what /FontFile3 /Type1C holds. glyphs: (name, advance, contours, Unicode or None)."""
    fb = FontBuilder(1000, isTTF=False)
    fb.setupHead(unitsPerEm=1000)
    fb.setupGlyphOrder([g[0] for g in glyphs])
    fb.setupCharacterMap({g[3]: g[0] for g in glyphs if g[3] is not None})
    charstrings = {}
    for gname, advance, contours, _ in glyphs:
        pen = T2CharStringPen(advance, None)
        draw(pen, contours)
        charstrings[gname] = pen.getCharString()
    fb.setupCFF(name, {"FullName": name}, charstrings, {})
    fb.setupHorizontalMetrics({g[0]: (g[1], 50 if g[2] else 0) for g in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200)
    fb.setupPost()
    font = fb.font
    font.save(os.path.join(folder, name + ".otf"))
    with open(os.path.join(folder, name + ".cff"), "wb") as f:
        f.write(font.getTableData("CFF "))


def font_type1(folder, name, glyphs, encoding):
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
    with open(os.path.join(folder, name + ".pfa"), "wb") as f:
        f.write(clear + body + trailer)


def write_font_programs(folder):
    # A text font: glyph names, Unicode and Mac Roman maps. "A" has a quadratic arc.
    text_glyphs = [
        (".notdef", 1024, rect(100, 0, 900, 1400)),
        ("space", 512, []),
        ("A", 1400, arched_rect(100, 0, 1300, 1400)),
        ("B", 1300, rect(100, 0, 1200, 1400)),
        ("eacute", 1100, rect(100, 0, 1000, 1500)),
        ("ellipsis", 2000, rect(100, 0, 1900, 200)),
        ("Omega", 1500, rect(100, 0, 1400, 1400)),
    ]
    unicode_map = {0x20: "space", 0x41: "A", 0x42: "B", 0xE9: "eacute", 0x2026: "ellipsis",
                   0x3A9: "Omega"}
    mac_map = {0x20: "space", 0x41: "A", 0x42: "B", 0x8E: "eacute", 0xC9: "ellipsis",
               0xBD: "Omega"}
    font_truetype(folder, "TextUnicodeMac", text_glyphs,
                  [subtable(1, 0, mac_map, fmt=0), subtable(3, 1, unicode_map)])
    font_truetype(folder, "TextUnicode", text_glyphs, [subtable(3, 1, unicode_map)])
    # No glyph names, and maps that disagree, so that the map a font uses shows: the Mac
    # map gives code 0x41 glyph "B" and 0x8E glyph "Omega"; the Unicode map gives U+0041
    # glyph "A" and U+00E9 glyph "eacute".
    font_truetype(folder, "Disagree", text_glyphs,
                  [subtable(1, 0, {0x41: "B", 0x8E: "Omega"}, fmt=0),
                   subtable(3, 1, {0x41: "A", 0xE9: "eacute", 0x2026: "ellipsis"})],
                  post_names=False)
    # No cmap table at all: glyphs are found by their names only.
    font_truetype(folder, "NamesOnly", text_glyphs, None)
    # A symbol font: a (3,0) map with its glyphs in the F0xx area.
    symbol_glyphs = [
        (".notdef", 1024, []),
        ("bullseye", 1800, rect(100, 0, 1700, 1700)),
        ("star", 1600, rect(100, 0, 1500, 1500)),
    ]
    font_truetype(folder, "SymbolF0", symbol_glyphs,
                  [subtable(3, 0, {0xF041: "bullseye", 0xF042: "star"})], post_names=False)
    # A CFF font with glyph names.
    font_cff(folder, "BoxCFF", "Box CFF", [
        (".notdef", 500, [], None),
        ("space", 250, [], 0x20),
        ("A", 700, rect(50, 0, 650, 700), 0x41),
        ("B", 600, rect(50, 0, 550, 700), 0x42),
        ("f_i", 900, rect(50, 0, 850, 700), None),
        ("two", 800, rect(50, 0, 350, 700) + rect(450, 0, 750, 700), 0x32),
        ("x", 550, rect(50, 0, 500, 500), 0x78),
        ("X", 650, rect(50, 0, 600, 700), 0x58),
        ("l", 300, rect(50, 0, 130, 750), 0x6C),
    ])
    # A Type 1 program whose own encoding puts "A" at 65 and "B" at 97.
    font_type1(folder, "BoxType1", [(".notdef", 500, None), ("space", 250, None),
                                    ("A", 600, (50, 0, 550, 700)), ("B", 500, (50, 0, 450, 700))],
               {32: "space", 65: "A", 97: "B"})


# ---- tests/data/FontSupport: the system-font fixtures ----

SYSTEM_UPEM = 2048
SYSTEM_SHAPES = {
    ".notdef": rect(100, 0, 900, 1400),
    "space": [],
    "A": [[(100, 0, 1), (600, 1400, 0), (1100, 0, 1)]],
    "X": rect(0, 0, 1400, 1400),
    "l": rect(200, 0, 400, 1500),
    "x": rect(100, 0, 900, 1000),
    "f": rect(100, 0, 500, 1500),
    "i": rect(200, 0, 400, 1000),
    "fi": rect(100, 0, 500, 1500) + rect(700, 0, 900, 1000),
    "uni4E00": rect(100, 700, 1900, 900),
}
SYSTEM_CMAP = {0x20: "space", 0x41: "A", 0x58: "X", 0x6C: "l", 0x78: "x", 0x66: "f",
               0x69: "i", 0xFB01: "fi"}

# file stem, family, style, weight, italic, A advance, monospaced, CJK
SYSTEM_FONTS = [
    ("GlyphTestSans-Regular", "Glyph Test Sans", "Regular", 400, False, 1200, False, False),
    ("GlyphTestSans-Bold", "Glyph Test Sans", "Bold", 700, False, 1200, False, False),
    ("GlyphTestSans-Italic", "Glyph Test Sans", "Italic", 400, True, 1200, False, False),
    ("GlyphTestSerif-Regular", "Glyph Test Serif", "Regular", 400, False, 1300, False, False),
    ("GlyphTestMono-Regular", "Glyph Test Mono", "Regular", 400, False, 1229, True, False),
    ("GlyphTestCJK-Regular", "Noto Sans CJK JP", "Regular", 400, False, 1200, False, True),
]


def system_font(folder, stem, family, style, weight, italic, a_advance, mono, cjk):
    outlines = {n: c for n, c in SYSTEM_SHAPES.items() if cjk or n != "uni4E00"}
    cmap = dict(SYSTEM_CMAP)
    if cjk:
        cmap[0x4E00] = "uni4E00"
    advances = {n: 1229 if mono else {"A": a_advance, "X": 1400, "space": 512,
                                      "uni4E00": 2048}.get(n, 1000) for n in outlines}
    fb = truetype(SYSTEM_UPEM, outlines, cmap, advances)
    fb.setupHorizontalHeader(ascent=1900, descent=-500)
    fb.setupNameTable({"familyName": family, "styleName": style,
                       "uniqueFontIdentifier": stem, "fullName": f"{family} {style}",
                       "psName": stem})
    selection = (0x01 if italic else 0) | (0x20 if weight >= 700 else 0)
    if not selection:
        selection = 0x40
    fb.setupOS2(usWeightClass=weight, fsSelection=selection, sTypoAscender=1500,
                sTypoDescender=-500, sTypoLineGap=0, usWinAscent=1900, usWinDescent=500,
                xAvgCharWidth=1100, sCapHeight=1400, sxHeight=1000, achVendID="TEST",
                ulUnicodeRange1=1, ulCodePageRange1=1)
    fb.setupPost(isFixedPitch=1 if mono else 0, italicAngle=-12 if italic else 0)
    fb.setupHead(unitsPerEm=SYSTEM_UPEM,
                 macStyle=(2 if italic else 0) | (1 if weight >= 700 else 0))
    fb.save(os.path.join(folder, stem + ".ttf"))


def write_system_fonts(folder):
    for font in SYSTEM_FONTS:
        system_font(folder, *font)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data")
    for sub, write in (("Font", write_font_programs), ("FontSupport", write_system_fonts)):
        folder = os.path.join(data, sub)
        os.makedirs(folder, exist_ok=True)
        write(folder)


if __name__ == "__main__":
    main()

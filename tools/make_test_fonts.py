#!/usr/bin/python3
"""Writes the small TrueType fonts that the system-font tests install in their own
fontconfig configuration (tests/data/FontSupport).

Every font is drawn here from simple shapes, on a 2048-unit em, so that tests can tell
whether metrics were scaled to 1000 units once: the letter "X" is 1400 units wide in every
font (683.59 in 1000 units), and each family has its own advance for "A" (the sans 1200,
the serif 1300, the mono 1229 like all its glyphs). "A" has one quadratic curve, "l" is a
rectangle, and "fi" (U+FB01) is a glyph of its own. The CJK family also draws U+4E00.

Usage: tools/make_test_fonts.py [OUTPUT_FOLDER]   (needs python3-fonttools)
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPEM = 2048

# Outlines as lists of contours; a contour is a list of (x, y, on_curve).
RECT = lambda x0, y0, x1, y1: [[(x0, y0, 1), (x0, y1, 1), (x1, y1, 1), (x1, y0, 1)]]
SHAPES = {
    ".notdef": RECT(100, 0, 900, 1400),
    "space": [],
    "A": [[(100, 0, 1), (600, 1400, 0), (1100, 0, 1)]],
    "X": RECT(0, 0, 1400, 1400),
    "l": RECT(200, 0, 400, 1500),
    "x": RECT(100, 0, 900, 1000),
    "f": RECT(100, 0, 500, 1500),
    "i": RECT(200, 0, 400, 1000),
    "fi": RECT(100, 0, 500, 1500) + RECT(700, 0, 900, 1000),
    "uni4E00": RECT(100, 700, 1900, 900),
}
CMAP = {0x20: "space", 0x41: "A", 0x58: "X", 0x6C: "l", 0x78: "x", 0x66: "f", 0x69: "i",
        0xFB01: "fi"}

# file stem, family, style, weight, italic, A advance, monospaced, CJK
FONTS = [
    ("GlyphTestSans-Regular", "Glyph Test Sans", "Regular", 400, False, 1200, False, False),
    ("GlyphTestSans-Bold", "Glyph Test Sans", "Bold", 700, False, 1200, False, False),
    ("GlyphTestSans-Italic", "Glyph Test Sans", "Italic", 400, True, 1200, False, False),
    ("GlyphTestSerif-Regular", "Glyph Test Serif", "Regular", 400, False, 1300, False, False),
    ("GlyphTestMono-Regular", "Glyph Test Mono", "Regular", 400, False, 1229, True, False),
    ("GlyphTestCJK-Regular", "Noto Sans CJK JP", "Regular", 400, False, 1200, False, True),
]


def draw(contours):
    pen = TTGlyphPen(None)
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
    return pen.glyph()


def build(folder, stem, family, style, weight, italic, a_advance, mono, cjk):
    names = list(SHAPES) if cjk else [n for n in SHAPES if n != "uni4E00"]
    cmap = dict(CMAP)
    if cjk:
        cmap[0x4E00] = "uni4E00"
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({n: draw(SHAPES[n]) for n in names})
    metrics = {}
    for n in names:
        xs = [p[0] for c in SHAPES[n] for p in c]
        advance = 1229 if mono else {"A": a_advance, "X": 1400, "space": 512,
                                     "uni4E00": 2048}.get(n, 1000)
        metrics[n] = (advance, min(xs) if xs else 0)
    fb.setupHorizontalMetrics(metrics)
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
    fb.setupHead(unitsPerEm=UPEM, macStyle=(2 if italic else 0) | (1 if weight >= 700 else 0))
    fb.save(os.path.join(folder, stem + ".ttf"))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "FontSupport")
    os.makedirs(folder, exist_ok=True)
    for font in FONTS:
        build(folder, *font)


if __name__ == "__main__":
    main()

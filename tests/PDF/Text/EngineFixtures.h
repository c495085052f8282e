#pragma once

// What tests of the text engine on real pages share: Type 3 fonts of rectangle glyphs for
// exact geometry, and a check of boxes.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "PDF/ContentDoc.h"
#include "PDF/Rect.h"

namespace plx::test {

inline std::string FontRef(int num) {
    return std::to_string(num) + " 0 R";
}

// One glyph of a Type 3 font made by a test: its code, its width and procedure in the
// 1000-unit em of the FontMatrix, and the UTF-16 units, in hex, that its ToUnicode maps it
// to (none when empty).
struct Type3Glyph {
    int code;
    int width;
    std::string procedure;
    std::string unicode;
};

// A Type 3 font of `glyphs` (codes below 256, in ascending order); codes between them have
// no glyph and no width.
inline int AddType3Glyphs(plx::test::ContentDoc& doc, const std::vector<Type3Glyph>& glyphs) {
    std::string procs, differences, widths, map;
    // Glyphs drawn alike share one procedure, named after the first of them.
    std::map<std::string, std::string> names;
    int mapped = 0, next = glyphs.front().code;
    for (const Type3Glyph& g : glyphs) {
        for (; next < g.code; ++next) widths += " 0";
        ++next;
        std::string& name = names[g.procedure];
        if (name.empty()) {
            name = "/g" + std::to_string(g.code);
            procs += name + " " + FontRef(doc.AddStream("", g.procedure)) + " ";
        }
        differences += std::to_string(g.code) + " " + name + " ";
        widths += " " + std::to_string(g.width);
        if (g.unicode.empty()) continue;
        char code[8];
        std::snprintf(code, sizeof code, "<%02X>", g.code);
        map += std::string(code) + " <" + g.unicode + ">\n";
        ++mapped;
    }
    const int unicode = doc.AddStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                std::to_string(mapped) + " beginbfchar\n" + map + "endbfchar\nendcmap end end");
    return doc.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                   "[0.001 0 0 0.001 0 0] /CharProcs << " +
                   procs + ">> /Encoding << /Type /Encoding /Differences [" + differences +
                   "] >> /FirstChar " + std::to_string(glyphs.front().code) + " /LastChar " +
                   std::to_string(glyphs.back().code) + " /Widths [" + widths + " ] /ToUnicode " +
                   FontRef(unicode) + " >>");
}

// A glyph of code `code` that paints a rectangle `width` wide and `height` high, mapped to
// `unicode`.
inline Type3Glyph RectGlyph(int code, int width, const std::string& unicode, int height = 700) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    return {code, width, w + " 0 0 0 " + w + " " + h + " d1 0 0 " + w + " " + h + " re f", unicode};
}

// The glyphs `before`, of codes below 'a', then the letters a-z as rectangles 500 wide and
// 700 high, mapped to the units from `a_unit` on.
inline std::vector<Type3Glyph> WithRectLetters(std::vector<Type3Glyph> before, int a_unit) {
    for (int c = 'a'; c <= 'z'; ++c) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X", a_unit + c - 'a');
        before.push_back(RectGlyph(c, 500, unit));
    }
    return before;
}

// A Type 3 font whose letters a-z are rectangles 500 wide and 700 high in a 1000-unit em
// (the units of the FontMatrix) and whose code 32 is a blank 250 wide; its ToUnicode maps
// the letters to capitals, so that text read through it shows the map was used.
inline int AddType3Font(plx::test::ContentDoc& doc) {
    return AddType3Glyphs(doc, WithRectLetters({{32, 250, "250 0 d0", "0020"}}, 'A'));
}

// A Type 3 font of `n` rectangle glyphs 500 wide for the codes from 'a' on, mapped to Unicode
// by the ToUnicode entries `bfchars`.
inline int AddMappedRectFont(plx::test::ContentDoc& doc, int n, const std::string& bfchars) {
    const int unicode = doc.AddStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                std::to_string(n) + " beginbfchar " + bfchars + " endbfchar\nendcmap end end");
    const int rect = doc.AddStream("", "500 0 0 0 500 700 d1 0 0 500 700 re f");
    std::string glyphs, widths;
    for (int i = 0; i < n; ++i) {
        glyphs += " /r";
        widths += " 500";
    }
    return doc.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                   "[0.001 0 0 0.001 0 0] /CharProcs << /r " +
                   FontRef(rect) + " >> /Encoding << /Differences [97" + glyphs +
                   "] >> /FirstChar 97 /LastChar " + std::to_string(96 + n) + " /Widths [" +
                   widths + "] /ToUnicode " + FontRef(unicode) + " >>");
}

inline void ExpectBox(const PDF::Rect& expected, const PDF::Rect& actual) {
    EXPECT_NEAR(expected.x1, actual.x1, 1e-6);
    EXPECT_NEAR(expected.y1, actual.y1, 1e-6);
    EXPECT_NEAR(expected.x2, actual.x2, 1e-6);
    EXPECT_NEAR(expected.y2, actual.y2, 1e-6);
}

} // namespace plx::test

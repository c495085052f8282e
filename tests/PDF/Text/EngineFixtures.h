#pragma once

// What tests of the text engine on real pages share: Type 3 fonts of rectangle glyphs for
// exact geometry, and a check of boxes.

#include <gtest/gtest.h>

#include <cstdio>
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
    int mapped = 0, next = glyphs.front().code;
    for (const Type3Glyph& g : glyphs) {
        for (; next < g.code; ++next) widths += " 0";
        ++next;
        const std::string name = "/g" + std::to_string(g.code);
        procs += name + " " + FontRef(doc.AddStream("", g.procedure)) + " ";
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
                   std::to_string(glyphs.back().code) + " /Widths [" + widths +
                   " ] /ToUnicode " + FontRef(unicode) + " >>");
}

// A Type 3 font whose letters a-z are rectangles 500 wide and 700 high in a 1000-unit em
// (the units of the FontMatrix) and whose code 32 paints nothing; its ToUnicode maps the
// letters to capitals, so that text read through it shows the map was used.
struct Type3Font {
    int font, unicode;
};

inline Type3Font AddType3Font(plx::test::ContentDoc& doc) {
    const int rect = doc.AddStream("", "500 0 0 0 500 700 d1 0 0 500 700 re f");
    const int blank = doc.AddStream("", "250 0 d0");
    const int unicode =
        doc.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                          "1 begincodespacerange <00> <FF> endcodespacerange\n"
                          "2 beginbfrange <61> <7A> <0041> <20> <20> <0020> endbfrange\n"
                          "endcmap end end");
    std::string widths = "250";
    for (int c = 33; c <= 122; ++c) widths += c >= 97 ? " 500" : " 0";
    const int font = doc.Add(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
        "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /r " +
        std::to_string(rect) + " 0 R /s " + std::to_string(blank) +
        " 0 R >> /Encoding << /Type /Encoding /Differences [32 /s 97 /r /r /r /r /r /r /r /r "
        "/r /r /r /r /r /r /r /r /r /r /r /r /r /r /r /r /r /r] >> /FirstChar 32 "
        "/LastChar 122 /Widths [" +
        widths + "] /ToUnicode " + std::to_string(unicode) + " 0 R >>");
    return {font, unicode};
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

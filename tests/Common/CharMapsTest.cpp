/*
 * Checks the character lookups against their own tables and against chosen code points.
 * UnicodeToPDFDoc answers a code, or -1 where the encoding has no such character, and is compared
 * with the decoding table it inverts. UnicodeLowerCaseDelta answers the code point minus its
 * lower-case form, or 0 where nothing changes.
 */
#include "Common/CharMaps.h"

#include <gtest/gtest.h>

using namespace plx::Common;

TEST(CharMapsTest, UnicodeToPDFDocInvertsTheDecodingTable) {
    for (int code = 1; code < 256; ++code) {
        const char16_t u = kPDFDocToUnicode[code];
        // U+FFFD marks codes without a character; it has no code of its own, so these cannot be
        // turned back.
        if (u == 0xFFFD) continue;
        SCOPED_TRACE(code);
        EXPECT_EQ(code, UnicodeToPDFDoc(u));
    }
    int specials = 0;
    // The counter is an int because a char16_t would wrap after 0xFFFF and the loop would not end.
    // Refusals are -1 and add nothing.
    for (int u = 256; u < 0x10000; ++u) specials += UnicodeToPDFDoc(static_cast<char16_t>(u)) > 0;
    EXPECT_EQ(40, specials);
}

TEST(CharMapsTest, UnicodeToPDFDocRefusesWhatTheEncodingLacks) {
    for (char16_t u :
         {0x00, 0x01, 0x08, 0x0B, 0x1F, 0x7F, 0x80, 0x9F, 0xA0, 0xAD, 0xFFFD, 0x0416, 0xFFFF}) {
        SCOPED_TRACE(static_cast<int>(u));
        EXPECT_EQ(-1, UnicodeToPDFDoc(u));
    }
    // The euro sign holds code 160, which is why U+00A0, whose value is also 160, is refused
    // above.
    EXPECT_EQ(160, UnicodeToPDFDoc(0x20AC));
    EXPECT_EQ(24, UnicodeToPDFDoc(0x02D8));
    EXPECT_EQ(158, UnicodeToPDFDoc(0x017E));
    EXPECT_EQ(13, UnicodeToPDFDoc(13));
}

TEST(CharMapsTest, LowerCaseDeltaFollowsUnicode7) {
    struct Case {
        char32_t cp;
        int32_t delta;
    } cases[] = {
        {0x41, -32},
        {0x5A, -32},
        {0x61, 0},
        {0x5B, 0},
        {0x100, -1},
        {0x101, 0},
        {0x12E, -1},
        {0x130, 199},
        {0x1E9E, 7615},
        {0x2126, 7517},
        {0x212A, 8383},
        {0x10A0, -7264},
        {0x10C5, -7264},
        {0xFF21, -32},
        {0xFF3A, -32},
        {0x10400, -40},
        {0x10427, -40},
        {0x118A0, -32},
        {0x118BF, -32},
        // Added after 7.0: Cherokee, Georgian Mtavruli, U+A7AE, U+A7B2.
        {0x13A0, 0},
        {0x1C90, 0},
        {0xA7AE, 0},
        {0xA7B2, 0},
        {0x0, 0},
        {0x10FFFF, 0},
    };
    // The lower-case form is cp - delta: U+0130 is 304, and 304 - 199 = 105, the letter i.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.cp));
        EXPECT_EQ(c.delta, UnicodeLowerCaseDelta(c.cp));
    }
}

// ASCII is answered without the table: the answers must be the table's.
TEST(CharMapsTest, LowerCaseDeltaOfAsciiIsTheTables) {
    for (char32_t cp = 0; cp < 0x80; ++cp) {
        int32_t delta = 0;
        for (size_t k = 0; k < kLowerCaseRunCount; ++k) {
            const LowerCaseRun& run = kLowerCaseRuns[k];
            // A run takes every step-th code point: from 0x100 with step 2 it has 0x100 and 0x102
            // but not 0x101. The lower bound is tested first, as the unsigned difference would
            // wrap below it.
            if (cp >= run.first && cp <= run.last && (cp - run.first) % run.step == 0)
                delta = run.delta;
        }
        EXPECT_EQ(delta, UnicodeLowerCaseDelta(cp)) << static_cast<uint32_t>(cp);
    }
}

TEST(CharMapsTest, CombiningMarksAreTheNonspacingAndEnclosingMarks) {
    struct Case {
        char16_t unit;
        bool mark;
    } cases[] = {
        {u'e', false},   {0x02FF, false}, {0x0300, true},  {0x0301, true},  {0x036F, true},
        {0x0370, false}, {0x0488, true},  {0x064B, true},  {0x064E, true},  {0x0652, true},
        {0x0640, false}, {0x0646, false}, {0x0670, true},  {0x05B0, true},  {0x05D0, false},
        {0x20DD, true},  {0x0903, false}, {0xFE20, true},  {0xFE2F, true},  {0xFFFF, false},
    };
    // U+0488 and U+20DD are enclosing marks and count; U+0903 is a spacing mark and does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.unit));
        EXPECT_EQ(c.mark, IsCombiningMark(c.unit));
    }
}

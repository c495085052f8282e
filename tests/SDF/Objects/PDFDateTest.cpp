/*
 * Checks how PDFDate writes its fields as a PDF date string into a string object. Update remembers
 * the target it was given, so a later call without one writes to the same object, which must then
 * still exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/PDFDate.h"
#include "SDF/Objects/Str.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

std::string Text(const Obj& s) {
    return std::string(reinterpret_cast<const char*>(s.GetBuffer()), s.Size());
}

// The date and time stay fixed, so the cases differ in nothing but the offset part.
PDFDate Date(char ut, int8_t ut_hour, int8_t ut_minutes) {
    PDFDate d;
    d.m_year = 2016;
    d.m_month = 3;
    d.m_day = 29;
    d.m_hour = 14;
    d.m_minute = 5;
    d.m_second = 9;
    d.m_ut = ut;
    d.m_ut_hour = ut_hour;
    d.m_ut_minutes = ut_minutes;
    return d;
}

} // namespace

TEST(PDFDateTest, WritesTheDateWithItsOffset) {
    struct Case {
        const char* what;
        PDFDate date;
        std::string expected;
    } cases[] = {
        {"plus", Date('+', 2, 0), "D:20160329140509+02'00'"},
        {"minus", Date('-', 5, 30), "D:20160329140509-05'30'"},
        {"UTC", Date('Z', 0, 0), "D:20160329140509Z00'00'"},
        {"no offset", Date(0, 7, 7), "D:20160329140509Z"},
        {"other marker", Date('x', 7, 7), "D:20160329140509Z"},
    };
    // Plus, minus and Z are followed by the offset fields; with any other marker the hours and
    // minutes, 7 and 7 here, are ignored and a bare Z ends the text.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Str s("");
        EXPECT_TRUE(c.date.Update(&s));
        EXPECT_EQ(c.expected, Text(s));
    }
    // Fields are written as they are.
    PDFDate odd = Date('+', -1, 0);
    odd.m_year = 12345;
    // Padding is to at least two characters, so -3 stays "-3" and the five-digit year isn't cut.
    odd.m_month = -3;
    Str s("");
    odd.Update(&s);
    EXPECT_EQ("D:12345-329140509+-1'00'", Text(s));
}

TEST(PDFDateTest, UpdateNeedsATargetAndMarksItsOwner) {
    PDFDate d = Date('Z', 0, 0);
    // No target has been given yet, so there is nothing to write and the call returns false.
    EXPECT_FALSE(d.Update());
    TestDoc doc;
    auto* info = new Dict;
    Obj* mod = info->PutString(e_ModDate, "");
    Indirect* entry = doc.Add(1, info);
    EXPECT_TRUE(d.Update(mod));
    EXPECT_TRUE(entry->IsModified());
    d.m_year = 2020;
    EXPECT_TRUE(d.Update()); // the last target stays
    EXPECT_EQ("D:20200329140509Z00'00'", Text(*mod));
}

TEST(PDFDateTest, CurrentTimeIsUTC) {
    PDFDate d;
    d.SetCurrentTime();
    Str s("");
    d.Update(&s);
    std::string text = Text(s);
    // Two characters of prefix, 14 digits and seven characters of offset make 23.
    ASSERT_EQ(23u, text.size()) << text;
    EXPECT_EQ("D:20", text.substr(0, 4));
    EXPECT_EQ(std::string::npos, text.substr(2, 14).find_first_not_of("0123456789"));
    EXPECT_EQ("Z00'00'", text.substr(16));
}

/*
 * Checks how a font name is cut down to its family, through a table of names and results.
 */
#include "PDF/Text/FontNameTrim.h"

#include <gtest/gtest.h>

// Tag and comma are handled apart: "AB+C,Italic" keeps its plus and still loses ",Italic".
TEST(FontNameTrimTest, DropsTheSubsetTagAndTheStyleAfterAComma) {
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"ABCDEF+Helvetica,Bold", "Helvetica"},
        {"ABCDEF+Times-Roman", "Times-Roman"},
        {"Arial,Bold", "Arial"},
        {"AB+C", "AB+C"},          // the plus is not a subset tag's
        {"ABCDEF+", "ABCDEF+"},    // nothing after the tag
        {"AB+C,Italic", "AB+C"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.family, plx::PDF::TrimFontName(c.name));
    }
}

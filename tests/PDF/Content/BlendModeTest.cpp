/*
 * Checks the lookup from a blend mode name to its number: only a whole name in the right case
 * matches, and anything else, an empty or null name included, gives -1.
 */
#include "PDF/Content/BlendMode.h"

#include <gtest/gtest.h>

namespace {

TEST(BlendModeTest, NamesAreMatchedExactly) {
    struct Case {
        const char* name;
        int32_t mode;
    };
    const Case cases[] = {
        {"Compatible", 0}, {"Normal", 1}, {"Multiply", 2}, {"Color", 16},     {"Luminosity", 13},
        {"normal", -1},    {"N", -1},     {"", -1},        {"Multiply2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mode, plx::PDF::BlendModeFromName(c.name));
    }
    EXPECT_EQ(-1, plx::PDF::BlendModeFromName(nullptr));
}

} // namespace

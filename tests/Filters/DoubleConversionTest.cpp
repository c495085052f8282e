/*
 * Checks how doubles become text and how number text is read back. Format turns a null result into
 * "<null>", so texts and refusals compare the same way. The lexer cases check the returned flag
 * and also the value left behind, since a refused text still yields the number read so far.
 */
#include "Filters/DoubleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using plx::Filters::FormatDouble;
using plx::Filters::ParseDouble;

namespace {
// The length must not exceed 64, the real size of buf; smaller values imitate a short buffer.
std::string Format(double v, int32_t length = 64) {
    char buf[64];
    const char* s = FormatDouble(v, buf, length);
    return s ? s : "<null>";
}
} // namespace

TEST(DoubleConversionTest, FormatDoubleShortestForms) {
    // Rounding to six significant digits leaves a trailing .0, so 123456.7 gives 123457.0 while
    // 3.0 prints bare.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {1.0, "1"},
        {-17.0, "-17"},
        {-0.0, "0"},
        {3.0, "3"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.5, "0.5"},
        {0.05, "0.05"},
        {1e-7, "0.0000001"},
        {1.5, "1.5"},
        {12.0000001, "12.0"},
        {123.456, "123.456"},
        {123456.7, "123457.0"},
        {1234567.8, "1234570.0"},
        {0.3333333, "0.333333"},
        {-0.3333333, "-0.333333"},
        {2251799813685247.0, "2251800000000000.0"},
        {-2251799813685248.0, "-2251799813685248"},
        {1e-39, "0.0"},
        {1e41, "0.0"},
        {std::numeric_limits<double>::infinity(), "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {9.9999999, "10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, Format(c.value));
    }
}

TEST(DoubleConversionTest, FormatDoubleReturnsNullWhenTextDoesNotFit) {
    // The text has seven characters, so with its terminator eight is the least length that works.
    EXPECT_EQ("<null>", Format(123.456, 7));
    EXPECT_EQ("123.456", Format(123.456, 8));
    EXPECT_EQ("<null>", Format(0.0000001, 9));
    EXPECT_EQ("0.0000001", Format(0.0000001, 10));
}

TEST(DoubleConversionTest, ParseDoubleLexerRules) {
    // A minus is not undone by a later sign, and a sign inside the fraction is skipped: 3.-5 reads
    // as 3.5.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"", true, 0.0},     {"--3", true, -3.0},
        {"-+3", true, -3.0}, {"+-3", true, 3.0},
        {"3.-5", true, 3.5}, {"1e5", false, 1.0},
        {"5.", true, 5.0},   {"12345678901", true, 12345678901.0},
        {".25", true, 0.25}, {"-0.5", true, -0.5},
        {"4x", false, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -99;
        EXPECT_EQ(c.ok, ParseDouble(c.text, v));
        EXPECT_DOUBLE_EQ(c.value, v);
    }
    double v = 0;
    EXPECT_TRUE(ParseDouble("-", v));
    // -0.0 compares equal to 0.0, so the sign bit has to be tested.
    EXPECT_TRUE(std::signbit(v));
}

TEST(DoubleConversionTest, ParseDoubleRefusesMoreThan38IntegerDigits) {
    double v = 0;
    EXPECT_TRUE(ParseDouble(std::string(38, '9').c_str(), v));
    EXPECT_FALSE(ParseDouble(std::string(39, '9').c_str(), v));
}

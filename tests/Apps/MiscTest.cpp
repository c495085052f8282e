/*
 * Checks the parsing and formatting helpers behind the options, mostly with tables of inputs and
 * results. The page list tests belong together: ParsePages fills a set and raises at a bad token,
 * IsPageList judges the same syntax without a count, and PageCountReach tells how far the count
 * can matter. The last two are tested against ParsePages itself, so a change to its syntax has to
 * be matched in both.
 */
#include "Apps/Glyphcat/Misc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Support/Raises.h"

namespace glyphcat {
namespace {

// The result is ascending and without duplicates, as the set yields it; an exception from
// ParsePages passes through.
std::vector<int32_t> Pages(const std::string& text, int32_t count) {
    PageSet pages;
    ParsePages(text, pages, count);
    return {pages.begin(), pages.end()};
}

TEST(MiscTest, ParsePagesSelectsTheListedPages) {
    struct Case {
        const char* text;
        int32_t count;
        std::vector<int32_t> expected;
    };
    // A missing end of a range stands for page 1 or for the count, and reversed ends are swapped:
    // "20-" with 10 pages is 20 to 10, hence 10 to 20. A range with both ends written is cut at
    // the count, so "12-20" gives nothing, but a single number such as 15 is kept even beyond it.
    const Case cases[] = {
        {"-", 4, {1, 2, 3, 4}},
        {"1,3,5", 10, {1, 3, 5}},
        {"3-1", 10, {1, 2, 3}},
        {"2-", 4, {2, 3, 4}},
        {"-3", 10, {1, 2, 3}},
        {"1-10even", 10, {2, 4, 6, 8, 10}},
        {"1-10e", 10, {2, 4, 6, 8, 10}},
        {"2-9odd", 10, {3, 5, 7, 9}},
        {"odd", 6, {1, 3, 5}},
        {"o", 3, {1, 3}},
        {"even", 5, {2, 4}},
        {"E", 5, {2, 4}},
        {"5-20", 10, {5, 6, 7, 8, 9, 10}},
        {"12-20", 10, {}},
        {"20-", 10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"15", 10, {15}},
        {"", 10, {}},
        {",,2,,1,", 10, {1, 2}},
        {"3,1-2,2", 10, {1, 2, 3}},
        {"-", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, Pages(c.text, c.count));
    }
}

TEST(MiscTest, ParsePagesRaisesOnBadTokensAndKeepsEarlierPages) {
    struct Case {
        const char* text;
        const char* cond;
        const char* message;
    };
    // The condition is compared as it is spelled, so these texts follow the names used inside
    // ParsePages. Text that is not a number reads as 0, which is why "abc" and "x-3" fail the same
    // tests as "0" and "1-0".
    const Case cases[] = {
        {"0", "(page_num>0)", "Incorrect Syntax for Pagelist 0"},
        {"abc", "(page_num>0)", "Incorrect Syntax for Pagelist abc"},
        {"1-0", "(r1>0 && r2>0)", "Incorrect Syntax for Pagelist 1-0"},
        {"x-3", "(r1>0 && r2>0)", "Incorrect Syntax for Pagelist x-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PageSet pages;
        EXPECT_RAISES_IN(ParsePages(c.text, pages, 10), c.cond, c.message, "ParsePages");
    }
    PageSet pages;
    EXPECT_RAISES_MSG(ParsePages("1,abc", pages, 10), "Incorrect Syntax for Pagelist abc");
    // The set is filled as the list is read, so page 1 survives the exception raised by the second
    // token.
    EXPECT_EQ(PageSet({1}), pages);
}

// A list refused for one page count is refused for every count: a list can be judged
// before any document is opened (a file name given as the list, say).
TEST(MiscTest, PageListIsJudgedWithoutAPageCount) {
    const std::pair<const char*, bool> cases[] = {
        {"-", true},     {"1,3", true},  {"2-", true},   {"95-", true},  {"-3", true},
        {"5-20", true},  {"12-20", true}, {"odd", true}, {"2-9o", true}, {"", true},
        {"0", false},    {"abc", false}, {"1-0", false}, {"x-3", false}, {"0-20", false},
        {"-0", false},   {"20-0", false}, {"1,x", false}, {"samples/hello.pdf", false},
        {"hello-world.pdf", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const bool taken = IsPageList(text);
        EXPECT_EQ(expected, taken);
        // Counts below, within and far above the listed pages must all agree with the verdict
        // given without a count.
        for (const int32_t count : {1, 10, 1000}) {
            PageSet pages;
            bool raised = false;
            try {
                ParsePages(text, pages, count);
            } catch (const plx::Common::Exception&) {
                raised = true;
            }
            EXPECT_EQ(taken, !raised) << count;
        }
    }
}

TEST(MiscTest, ParsePagesBoundsHugeNumbers) {
    // Numbers saturate rather than wrap, and a range reaching far above the page count
    // adds only a bounded number of pages that cannot be found.
    EXPECT_EQ(std::vector<int32_t>({INT32_MAX}), Pages("99999999999", 10));
    PageSet pages;
    ParsePages("2000000000-", pages, 10);
    // The open end is the count, so the swapped range starts at 10 and is cut kMaxPagesBeyondCount
    // pages later; both ends count, hence the one more in the size.
    EXPECT_EQ(10, *pages.begin());
    EXPECT_EQ(10 + kMaxPagesBeyondCount, *pages.rbegin());
    EXPECT_EQ(static_cast<size_t>(kMaxPagesBeyondCount + 1), pages.size());
    ParsePages("-99999999999", pages, 10); // r2 saturates above the count: clamped
    // The set still held the pages of the call before, so a size of 10 also shows that ParsePages
    // empties it first.
    EXPECT_EQ(10u, pages.size());
}

// The pages of a list and the error it raised, if any.
std::string Outcome(const std::string& text, int32_t count) {
    PageSet pages;
    std::string result;
    try {
        ParsePages(text, pages, count);
    } catch (const plx::Common::Exception& e) {
        result = std::string("raised ") + e.GetMessage() + ": ";
    }
    // Pages taken before an error are listed as well, so "1,abc" gives the message followed by "1
    // ".
    for (int32_t n : pages) result += std::to_string(n) + " ";
    return result;
}

TEST(MiscTest, PageCountReachBoundsWhatTheCountChanges) {
    struct Case {
        const char* text;
        int32_t reach;
    };
    // Single pages do not depend on the count and reach 0; a closed range reaches its larger end,
    // an open one INT_MAX. A bad token does not end the scan: "2-4,x,9-10" reaches 10.
    const Case cases[] = {
        {"1", 0},          {"3,7", 0},
        {"2-5", 5},        {"9-4", 9},
        {"-6", 6},         {"1,2-5,12-8", 12},
        {"4-6e", 6},       {"3-9odd", 9},
        {"0-3", 3},        {"5--2", 5},
        {"-", INT_MAX},    {"2-", INT_MAX},
        {"1,even", INT_MAX}, {"o", INT_MAX},
        {"2000000000-2000000005", 2000000005}, {"1-99999999999", INT_MAX},
        {"abc", 0},        {"2-4,x,9-10", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.reach, PageCountReach(c.text));
        for (int32_t count : {0, 1, 2, 4, 5, 6, 9, 11, 12, 13, 40}) {
            SCOPED_TRACE(count);
            // Raising the count above the reach must change nothing: "2-5" gives the same for 40
            // pages as for 5.
            EXPECT_EQ(Outcome(c.text, count), Outcome(c.text, std::min(count, c.reach)));
        }
    }
}

TEST(MiscTest, ParseInt32SaturatingReadsLikeTheRuntimeButClamps) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {{"12", 12},
                          {"  7x", 7},
                          {"abc", 0},
                          {"-5", -5},
                          {"+3", 3},
                          {"2147483647", INT32_MAX},
                          {"2147483648", INT32_MAX},
                          {"-2147483648", INT32_MIN},
                          {"-99999999999999999999", INT32_MIN},
                          {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, ParseInt32Saturating(c.text));
    }
}

TEST(MiscTest, ParseNumberListReadsFourNumbersAndNormalises) {
    struct Case {
        const char* text;
        bool ok;
        plx::PDF::Rect expected;
    };
    // Opposite corners are put in order, a fifth number is ignored, and words read as 0. Only too
    // few items make the list fail.
    const Case cases[] = {
        {"0,0,300,400", true, {0, 0, 300, 400}},
        {"300,400,0,0", true, {0, 0, 300, 400}},
        {"1.5,2,3,4,99", true, {1.5, 2, 3, 4}},
        {"a,b,c,d", true, {0, 0, 0, 0}},
        {"0,0,300", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        plx::PDF::Rect r;
        ASSERT_EQ(c.ok, ParseNumberList(c.text, r));
        // The rectangle is compared only after a success.
        if (!c.ok) continue;
        EXPECT_EQ(c.expected.x1, r.x1);
        EXPECT_EQ(c.expected.y1, r.y1);
        EXPECT_EQ(c.expected.x2, r.x2);
        EXPECT_EQ(c.expected.y2, r.y2);
    }
}

TEST(MiscTest, ToLowerCaseMapsAsciiOnly) {
    std::string text = "XML-Utf16 \xC3\x89";
    ToLowerCase(text);
    // The last two bytes are a capital E with acute in UTF-8 and must stay unchanged.
    EXPECT_EQ("xml-utf16 \xC3\x89", text);
}

TEST(MiscTest, AppendDoubleWritesWhatTheStreamWrites) {
    // A stream writes six significant digits by default, so the values sit around its turning
    // points: 123456 stays plain while 1234567 becomes 1.23457e+06, and 0.0001 stays plain while
    // 1e-5 takes an exponent.
    const double values[] = {0,       -0.0,    612,      791.999999, 0.1,          1.0 / 3,
                             -17.25,  1e-5,    0.0001,   123456,     1234567,      123456.5,
                             2.5e300, -1e-300, 5e-324,   1e16,       INFINITY,     -INFINITY,
                             NAN,     -NAN,    99999.95, 999999.5,   0.00012345678};
    for (double v : values) {
        std::ostringstream stream;
        stream << v;
        // The leading x shows that the number is appended, not assigned.
        std::string mine = "x";
        AppendDouble(mine, v);
        EXPECT_EQ("x" + stream.str(), mine);
    }
}

} // namespace
} // namespace glyphcat

/*
 * Splits decoded content text into operators and compares them with an expected list. Content is
 * postfix: numbers pile up until a word arrives, and that word takes them all as its operands.
 * AppearancePathOps runs the parser on an annotation's appearance and keeps the path operators
 * only, and ExpectOps reports differences along with the full content.
 */
#include "PDF/Annots/ContentOps.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace plx::test {

std::vector<ContentOp> ParseContentOps(const std::string& content) {
    std::vector<ContentOp> ops;
    std::vector<double> operands;
    size_t i = 0;
    const size_t n = content.size();
    while (i < n) {
        const char c = content[i];
        // Brackets count as blanks, so "[3 2] 0 d" gives d the operands 3, 2 and 0.
        if (std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']') {
            ++i;
        } else if (c == '(') {
            // Counts nested parentheses, so "(a(b)c)" ends at its last one.
            int depth = 0;
            for (; i < n; ++i) {
                // An escaped character is passed over, so "\)" does not close the string.
                if (content[i] == '\\') {
                    ++i;
                    continue;
                }
                if (content[i] == '(') ++depth;
                if (content[i] == ')' && --depth == 0) break;
            }
            ++i;
        } else if (c == '/' || c == '<') {
            ++i;
            while (i < n && !std::isspace(static_cast<unsigned char>(content[i])) &&
                   content[i] != '/' && content[i] != '[' && content[i] != ']')
                ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
                   c == '.') {
            char* end = nullptr;
            operands.push_back(std::strtod(content.c_str() + i, &end));
            i = static_cast<size_t>(end - content.c_str());
        } else {
            const size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(content[i])) &&
                   content[i] != '[' && content[i] != '(' && content[i] != '/')
                ++i;
            ops.push_back({content.substr(start, i - start), operands});
            // Without this the next operator would inherit these numbers.
            operands.clear();
        }
    }
    return ops;
}

std::vector<ContentOp> PathOps(const std::vector<ContentOp>& ops) {
    static const std::set<std::string> kPath = {"m", "l", "c",  "re", "h",  "S",
                                                "s", "f", "f*", "B",  "B*", "n"};
    std::vector<ContentOp> out;
    for (const ContentOp& op : ops)
        if (kPath.count(op.op)) out.push_back(op);
    return out;
}

// When there is no appearance, the text "none" parses as an operator of that name, which PathOps
// drops, leaving an empty list.
std::vector<ContentOp> AppearancePathOps(const PDF::Annot& annot) {
    return PathOps(ParseContentOps(AppearanceText(annot)));
}

void ExpectOps(const std::vector<ExpectedOp>& expected, const std::vector<ContentOp>& actual,
               double tolerance) {
    std::ostringstream got;
    for (const ContentOp& op : actual) {
        for (double v : op.nums) got << v << ' ';
        got << op.op << '\n';
    }
    SCOPED_TRACE("content:\n" + got.str());
    // ASSERT, because the loop indexes both lists with the same i; the operand count below is
    // guarded likewise.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("operator " + std::to_string(i));
        EXPECT_EQ(expected[i].op, actual[i].op);
        ASSERT_EQ(expected[i].nums.size(), actual[i].nums.size());
        for (size_t k = 0; k < expected[i].nums.size(); ++k)
            EXPECT_NEAR(expected[i].nums[k], actual[i].nums[k], tolerance) << "operand " << k;
    }
}

} // namespace plx::test

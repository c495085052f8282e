/*
 * Builds an index over bytes served in windows and compares the object headers it reports, as
 * number and offset, with an expected map. Each case runs with six window sizes, so that headers
 * are cut in different places and the result must stay the same.
 */
#include "SDF/Read/ObjHeaderIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "Support/DecodeAll.h"

namespace plx::SDF {
namespace {

using namespace std::string_literals;

// Every header the index holds, by object number.
std::map<uint32_t, uint64_t> IndexOf(const std::string& bytes, size_t window) {
    test::ChunkedSource input(bytes, window, true);
    ObjHeaderIndex index(input);
    std::map<uint32_t, uint64_t> headers;
    // A number reported twice keeps only its last offset here, so the map alone cannot show a
    // repeated report.
    index.ForEach([&](uint32_t num, uint64_t offset) { headers[num] = offset; });
    return headers;
}

TEST(ObjHeaderIndexTest, FindsHeadersWhereverTheInputsWindowsEnd) {
    const std::string long_white(3000, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        std::map<uint32_t, uint64_t> expected;
    };
    // Offsets count from the first byte, and a header inside a string or dictionary counts too: in
    // the third case object 12 starts at byte 1, after the bracket, and object 3 at byte 14, after
    // the parenthesis.
    const Case cases[] = {
        {"headers, the last of a number counting",
         "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n2 0 obj (x) endobj\n1 0 obj 5 endobj",
         {{1, 49}, {2, 30}}},
        {"header at the start and at the end of the file",
         "7 0 obj\n(a) 8 1 obj",
         {{7, 0}, {8, 12}}},
        {"any white space between the tokens, and after a delimiter",
         "[12\r\n\t0\x0c\x00obj](3 0 obj)<</A 4 0 obj>>"s,
         {{12, 1}, {3, 14}, {4, 27}}},
        {"white space as long as a window, and longer",
         "x 5" + long_white + "0" + long_white + "obj ",
         {{5, 2}}},
        {"ten digits at most, and a number the table can hold",
         "0000000009 0000000000 obj 00000000009 0 obj 9 00000000000 obj 0 0 obj "
         "1048576 0 obj 1048575 0 obj",
         {{9, 0}, {1048575, 84}}},
        {"not a header",
         "a1 0 obj 1a 0 obj 1 a obj 1 0 xobj 1 0 objx 1 0 obj% 1 0 endobj 1 (0) obj "
         "1 0(obj) 1 0 ob j 10obj 1 0obj 1 0 OBJ",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const size_t window : {1, 2, 3, 5, 7, 4096}) {
            SCOPED_TRACE(window);
            EXPECT_EQ(c.expected, IndexOf(c.bytes, window));
        }
    }
}

} // namespace
} // namespace plx::SDF

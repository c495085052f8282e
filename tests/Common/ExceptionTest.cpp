/*
 * Pins down the text and fields of exceptions, and what the raising macros put into them. An
 * exception is built from condition, line, file, function and message, and ToString and the stream
 * operator turn these into one report. The macro tests go the other way: a probe raises, and the
 * caught exception must carry the condition text and a qualified function name. That name is cut
 * from a compiler-style signature by QualifiedFunctionName, which is also tested on its own.
 */
#include "Common/Exception.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Support/Raises.h"

using plx::Common::BadAllocException;
using plx::Common::Exception;

TEST(ExceptionTest, ReportHasExactLayout) {
    // The path mixes both separators, and the report must show just Buffer.cpp. The final int
    // selects the constructor that takes the message literally, and becomes the error code.
    Exception e("buf_sz>-1", 42, "c:\\src/Common/Buffer.cpp", "plx::Common::Buffer::Read",
                "Buffer size is negative", 7);
    EXPECT_EQ("Exception: \n\t Message: Buffer size is negative"
              "\n\t Conditional expression: buf_sz>-1"
              "\n\t Filename   : Buffer.cpp"
              "\n\t Function   : plx::Common::Buffer::Read"
              "\n\t Linenumber : 42\n",
              e.ToString());
    EXPECT_STREQ("Buffer size is negative", e.what());
    EXPECT_EQ(7, e.GetErrorCode());
    std::ostringstream os;
    os << e;
    EXPECT_EQ(e.ToString(), os.str());
}

TEST(ExceptionTest, EmptyMessageLeavesLabelsAdjacent) {
    // The string argument selects the formatting constructor, and "%s" with "" expands to nothing.
    // The report keeps the label and its trailing space, so the next label follows directly on a
    // new line.
    Exception e("buf", 1, "a.cpp", "f", "%s", "");
    EXPECT_NE(std::string::npos,
              e.ToString().find("\n\t Message: \n\t Conditional expression: buf"));
}

TEST(ExceptionTest, FileNameIsCutAtLastSeparatorOfEitherKind) {
    // Whichever separator comes last decides: "a\b/c.cpp" and "a/b\c.cpp" both give c.cpp. A path
    // that ends in a separator gives an empty name rather than the directory.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"plain.cpp", "plain.cpp"}, {"dir/", ""},        {"a\\b/c.cpp", "c.cpp"},
        {"a/b\\c.cpp", "c.cpp"},    {"/x/y/z.h", "z.h"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Exception e("c", 1, c.path, "f", "m", 0);
        EXPECT_EQ(c.expected, e.GetFileName());
    }
}

TEST(ExceptionTest, FormattingConstructorExpandsAndGivesCodeZero) {
    // With a single int argument overload resolution picks the plain constructor, so the
    // formatting one is exercised with two arguments (raising sites use RaiseAt).
    Exception e("false", 3, "f.cpp", "g", "value %d of %s is 100%%", 5, "x");
    // "%%" has to come out as one percent sign, which shows that the text went through formatting.
    EXPECT_EQ("value 5 of x is 100%", e.GetMessage());
    EXPECT_EQ(0, e.GetErrorCode());
}

TEST(ExceptionTest, KindsAnswerTheirNamesAndCopiesKeepThem) {
    Exception base("c", 1, "f", "g", "m", 0);
    EXPECT_STREQ("unspecified", base.GetTypeName());
    BadAllocException bad("allocated_array == 0", 192, "AlignedBuffer",
                          "Allocate(UInt32 num_bytes)", "Bad Allocation", 1024);
    EXPECT_STREQ("BadAllocException", bad.GetTypeName());
    EXPECT_STREQ("Bad Allocation", bad.what());
    // Copying through the derived type has to keep the type name and the error code along with the
    // report text.
    BadAllocException copy(bad);
    EXPECT_STREQ("BadAllocException", copy.GetTypeName());
    EXPECT_EQ(bad.ToString(), copy.ToString());
    EXPECT_EQ(1024, copy.GetErrorCode());
    try {
        throw copy;
    } catch (const std::exception& e) {
        EXPECT_STREQ("Bad Allocation", e.what());
    }
}

namespace plx::PDF {
// The probe sits in a nested namespace so that the expected names have several qualifiers to keep.
// Raise is a template because compilers append the template arguments to such a function's
// signature, and that suffix has to be stripped too.
struct Probe {
    void Fail(int x) const { PLX_VERIFY(x > 0, "Bad %s", "font"); }
    template <class T> static void Raise(T) { PLX_RAISE("%s", ""); }
};
} // namespace plx::PDF

TEST(ExceptionTest, RaiseMacrosCarryConditionAndQualifiedFunction) {
    plx::PDF::Probe p;
    EXPECT_RAISES_IN(p.Fail(0), "x > 0", "Bad font", "plx::PDF::Probe::Fail");
    // PLX_RAISE has no condition of its own, so the exception reports "false". The empty message
    // has to survive formatting.
    EXPECT_RAISES_IN(plx::PDF::Probe::Raise(1), "false", "", "plx::PDF::Probe::Raise");
}

TEST(ExceptionTest, QualifiedFunctionNameStripsReturnTypeAndParameters) {
    using plx::Common::QualifiedFunctionName;
    EXPECT_EQ("plx::Uni::ToUTF16Native",
              QualifiedFunctionName("int plx::Uni::ToUTF16Native(const char*, int)"));
    // The space and comma inside the template arguments must not be taken for the end of the
    // return type, and the bracketed suffix must go.
    EXPECT_EQ("plx::A<int, long>::f",
              QualifiedFunctionName("static void plx::A<int, long>::f(T) [with T = int]"));
    // The first pair of parentheses belongs to the operator's name, so the parameter list starts
    // at the second pair.
    EXPECT_EQ("plx::B::operator()", QualifiedFunctionName("bool plx::B::operator()(int) const"));
    // The return type is itself qualified, and the "<<" must not be read as opening template
    // arguments.
    EXPECT_EQ("plx::operator<<",
              QualifiedFunctionName("std::ostream& plx::operator<<(std::ostream&, int)"));
    // A constructor has no return type, so there is nothing to strip in front of the name.
    EXPECT_EQ("plx::C::C", QualifiedFunctionName("plx::C::C(int)"));
}

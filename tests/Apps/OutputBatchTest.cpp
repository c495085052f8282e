/*
 * Checks that lines added to an OutputBatch reach the message callback joined into a few messages,
 * with their text and order unchanged. The fixture points the options' callback at a Recorder, so
 * what the batch sends lands in rec.messages as pairs of mode and text. A batch may still hold
 * lines until Write is called, so the tests call it before they compare.
 */
#include "Apps/Glyphcat/OutputBatch.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "Apps/FakeDocument.h"
#include "Apps/Glyphcat/AppOptions.h"

namespace glyphcat {
namespace {

using test::Record;
using test::Recorder;

class OutputBatchTest : public ::testing::Test {
protected:
    OutputBatchTest() {
        opts.m_callback = &Record;
        opts.mp_callback_context = &rec;
    }
    // Each byte becomes one UTF-16 unit. The cast through unsigned char keeps the byte C3 at
    // U+00C3; a signed char would be sign-extended to U+FFC3.
    void AddAscii(const std::string& line) {
        out.AddLine([&](plx::UString& text) {
            for (char c : line)
                text.PushBack(static_cast<char16_t>(static_cast<unsigned char>(c)));
        });
    }

    Recorder rec;
    AppOptions opts; // to the console
    // Declared after opts, since members are built in declaration order and this one takes opts.
    OutputBatch out{opts};
};

TEST_F(OutputBatchTest, LinesGoOutInBatchesWithTheSameText) {
    std::string expected;
    // Short lines wait for the batch to fill; the rest goes out when written.
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "word " + std::to_string(i) + " \xc3\n";
        AddAscii(line);
        expected += line;
    }
    EXPECT_GE(rec.messages.size(), 1u);
    out.Write();
    out.Write(); // nothing more
    std::string written;
    for (const auto& [mode, text] : rec.messages) {
        EXPECT_EQ(e_message, mode);
        written += text;
    }
    // The console's ASCII form of each unit, whatever the batches.
    std::string ascii;
    for (char c : expected) ascii += c == '\xc3' ? std::string("\\U00C3") : std::string(1, c);
    EXPECT_EQ(ascii, written);
    EXPECT_LT(rec.messages.size(), 10u);
}

TEST_F(OutputBatchTest, ALineWhoseMakingRaisesIsTakenBackWhole) {
    AddAscii("first\n");
    // The x is already in the text when the exception comes, so a batch that kept partial lines
    // would show it between first and second.
    EXPECT_THROW(out.AddLine([](plx::UString& text) {
        text.PushBack(u'x');
        throw std::bad_alloc();
    }),
                 std::bad_alloc);
    AddAscii("second\n");
    out.Write();
    ASSERT_EQ(1u, rec.messages.size());
    EXPECT_EQ("first\nsecond\n", rec.messages[0].second);
}

} // namespace
} // namespace glyphcat

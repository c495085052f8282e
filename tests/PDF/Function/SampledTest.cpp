/*
 * Checks functions that interpolate in a table of samples packed into a stream. An input is mapped
 * by Encode from Domain to a position in the grid, the neighbouring samples are blended, and
 * Decode maps the result to the output scale. The tests vary one stage at a time, with the grid
 * layout, the bit packing and the encoding each covered by tables small enough to work out by
 * hand. Malformed tables must be refused while the function is built, so evaluation can rely on
 * the sizes it was given.
 */
#include "PDF/Function/Sampled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PDF/Function.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::Function;
using plx::PDF::FunctionImpl;
using plx::test::ObjectFixture;

namespace {

// Eval gets only a pointer, so `in` must hold as many values as the function has inputs. The -99
// exposes outputs that were never written.
std::vector<double> Eval(const Function& f, std::vector<double> in) {
    std::vector<double> out(static_cast<size_t>(f.GetOutputCardinality()), -99);
    f.Eval(in.data(), out.data());
    return out;
}

} // namespace

TEST(SampledTest, InterpolatesOneInputAndClampsTheEncodedIndex) {
    ObjectFixture fx;
    // The sample data starts with a zero byte, so the string needs its explicit length; without it
    // the string would be empty. The same holds for the other tables with zero bytes.
    const int num =
        fx.AddStream("/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 /Range [0 1]",
                     std::string("\x00\xff", 2));
    const Function f(fx.Get(num));
    EXPECT_EQ(FunctionImpl::e_sampled, f.GetType());
    // Halfway between 0 and 255 is 127.5, and 127.5 / 255 = 0.5. Inputs outside the domain must
    // give the first or last sample and not read beyond the table.
    EXPECT_EQ(std::vector<double>{0.5}, Eval(f, {0.5}));
    EXPECT_EQ(std::vector<double>{1}, Eval(f, {3}));
    EXPECT_EQ(std::vector<double>{0}, Eval(f, {-3}));
}

TEST(SampledTest, TwoByTwoGridWithTwoOutputsVariesOutputsFastest) {
    ObjectFixture fx;
    // Grid points (x, y): (0,0) (1,0) (0,1) (1,1); outputs a then b at each.
    const std::string samples("\x00\x10"
                              "\xff\x20"
                              "\x00\x30"
                              "\xff\x40",
                              8);
    // The first input varies faster than the second. Decode [0 255] keeps the second output equal
    // to its raw byte: the centre is the mean of the four corners, (16 + 32 + 48 + 64) / 4 = 40 =
    // 0x28, and (0.25, 1) gives 0x30 + 0.25 * 16 = 0x34.
    const int num = fx.AddStream("/FunctionType 0 /Domain [0 1 0 1] /Size [2 2] "
                                 "/BitsPerSample 8 /Range [0 1 0 255] /Decode [0 1 0 255]",
                                 samples);
    const Function f(fx.Get(num));
    EXPECT_EQ(2, f.GetInputCardinality());
    EXPECT_EQ(2, f.GetOutputCardinality());
    struct Case {
        double x, y, a, b;
    } cases[] = {
        {0, 0, 0, 0x10}, {1, 0, 1, 0x20},       {0, 1, 0, 0x30},
        {1, 1, 1, 0x40}, {0.5, 0.5, 0.5, 0x28}, {0.25, 1, 0.25, 0x34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::vector<double> out = Eval(f, {c.x, c.y});
        EXPECT_NEAR(c.a, out[0], 1e-12);
        EXPECT_NEAR(c.b, out[1], 1e-12);
    }
}

TEST(SampledTest, SamplesOfFewBitsCrossByteBoundariesWithoutPadding) {
    ObjectFixture fx;
    // Three 4-bit samples 0x1, 0x2, 0xF in 1.5 bytes; 12-bit samples 0xABC and 0xFFF.
    const int nibbles = fx.AddStream("/FunctionType 0 /Domain [0 2] /Size [3] /BitsPerSample 4 "
                                     "/Range [0 15] /Decode [0 15]",
                                     std::string("\x12\xf0", 2));
    const int twelve = fx.AddStream("/FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 12 "
                                    "/Range [0 4095] /Decode [0 4095]",
                                    std::string("\xab\xcf\xff", 3));
    // Domain runs to Size - 1 in both functions, so an input is itself a sample index, and Decode
    // returns the raw sample value.
    const Function f(fx.Get(nibbles));
    EXPECT_NEAR(1, Eval(f, {0})[0], 1e-12);
    EXPECT_NEAR(2, Eval(f, {1})[0], 1e-12);
    EXPECT_NEAR(15, Eval(f, {2})[0], 1e-12);
    const Function g(fx.Get(twelve));
    EXPECT_NEAR(0xabc, Eval(g, {0})[0], 1e-9);
    // The second 12-bit sample begins in the middle of the second byte, so this fails if samples
    // are read from byte boundaries.
    EXPECT_NEAR(0xfff, Eval(g, {1})[0], 1e-9);
}

TEST(SampledTest, EncodeMapsTheDomainOntoThePartOfTheTableItNames) {
    ObjectFixture fx;
    // Encode reversed: input 0 reads the last sample.
    const int num = fx.AddStream("/FunctionType 0 /Domain [0 1] /Size [3] /BitsPerSample 8 "
                                 "/Range [0 1] /Encode [2 0]",
                                 std::string("\x00\x80\xff", 3));
    const Function f(fx.Get(num));
    EXPECT_NEAR(1, Eval(f, {0})[0], 1e-12);
    EXPECT_NEAR(0, Eval(f, {1})[0], 1e-12);
    // The middle input encodes to 2 + 0.5 * (0 - 2) = 1, which is the sample 0x80, or 128.
    EXPECT_NEAR(128.0 / 255, Eval(f, {0.5})[0], 1e-12);
}

TEST(SampledTest, RefusesMalformedAndOversizedTables) {
    // The streams are kept tiny, so the size checks must work on the numbers in the dictionary.
    // Size [65536 65536] has 2^32 samples, a product that would wrap to 0 in 32 bits and slip
    // under the limit. The last row needs 2 * 16 bits, four bytes, but has three.
    struct Case {
        std::string entries;
        std::string data;
        const char* cond;
        const char* message;
    } cases[] = {
        {"/Domain [0 1] /Size [2] /BitsPerSample 8", "ab", "m_clip_to_range",
         "Sampled function is missing the range"},
        {"/Domain [0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8", "abcd",
         "arr->Size() == m_input_sz", "The function has invalid sample size."},
        {"/Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", "",
         "size>=1 && samples<=kMaxSamples", "The function has invalid sample size."},
        {"/Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] /BitsPerSample 8", "",
         "size>=1 && samples<=kMaxSamples", "The function has invalid sample size."},
        {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Encode [0 1 0 1]", "ab",
         "arr_sz == 2*m_input_sz", "The function has invalid Encode array."},
        {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Decode [0]", "ab",
         "arr->Size() == 2*m_output_sz", "The function has invalid Decode array."},
        {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0", "ab", "bits>=1 && bits<=32",
         "BitsPerSample per sample is not valid."},
        {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 33", "ab", "bits>=1 && bits<=32",
         "BitsPerSample per sample is not valid."},
        {"/Domain [0 1] /Range [0 1] /Size [2]", "ab", "false",
         "The dictionary does not contain required key: BitsPerSample"},
        // One byte short of the second sample.
        {"/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 16", "abc", "false",
         "BitsPerSample per sample is not valid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ObjectFixture fx;
        const int num = fx.AddStream("/FunctionType 0 " + c.entries, c.data);
        EXPECT_RAISES(Function f(fx.Get(num)), c.cond, c.message);
    }

    std::string many = "/Domain [";
    std::string sizes = "/Size [";
    // Only the first 17 rounds add anything. Each of the 17 inputs has a single grid point, so the
    // table has just one sample and the input limit, not the sample limit, must refuse it.
    for (int i = 0; i < FunctionImpl::kMaxCardinality; ++i) {
        many += i < 17 ? " 0 1" : "";
        sizes += i < 17 ? " 1" : "";
    }
    ObjectFixture fx;
    const int num = fx.AddStream(
        "/FunctionType 0 " + many + "] /Range [0 1] " + sizes + "] /BitsPerSample 8", "a");
    EXPECT_RAISES(Function f(fx.Get(num)), "m_input_sz<=kMaxInputs",
                  "The function has invalid sample size.");
}

TEST(SampledTest, ManyInputsEvaluateBeyondTheFixedBuffers) {
    // Ten inputs of two grid points each, one output: the sample is 1 only where every
    // input is 1, so the value at (f, f, ..., f) is f^10.
    std::string domain = "[", size = "[";
    for (int i = 0; i < 10; ++i) {
        domain += " 0 1";
        size += " 2";
    }
    // Two points in each of ten inputs make 2^10 = 1024 samples of one byte. The last, at index
    // 1023, is the corner where all the inputs are 1.
    std::string samples(1024, '\0');
    samples[1023] = '\xff';
    ObjectFixture fx;
    const int num = fx.AddStream("/FunctionType 0 /Domain " + domain + "] /Size " + size +
                                     "] /BitsPerSample 8 /Range [0 1]",
                                 samples);
    const Function f(fx.Get(num));
    // Each of the 1024 corners weighs 0.5^10, and only one of them holds a 1, so the result is
    // about 0.00098. The tight tolerance makes a lost or doubled corner visible.
    EXPECT_NEAR(std::pow(0.5, 10), Eval(f, std::vector<double>(10, 0.5))[0], 1e-15);
    EXPECT_NEAR(1, Eval(f, std::vector<double>(10, 1))[0], 1e-15);
}

/*
 * Checks exponential interpolation, C0 + x^N * (C1 - C0), through the general function handle.
 * Dictionaries are added to a document and opened by object number, then evaluated or expected to
 * raise during construction. The number of outputs comes from Range or, without it, from the
 * arrays, and both arrays have to agree with it.
 */
#include "PDF/Function/Exponential.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/Function.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::Function;
using plx::PDF::FunctionImpl;
using plx::test::ObjectFixture;

namespace {

// The outputs start at -99, so one that Eval fails to write shows up as a wrong value instead of
// passing as 0.
std::vector<double> Eval(const Function& f, double x) {
    std::vector<double> out(static_cast<size_t>(f.GetOutputCardinality()), -99);
    f.Eval(&x, out.data());
    return out;
}

} // namespace

TEST(ExponentialTest, EvaluatesWithDefaultsClipsInputToDomainAndOutputToRange) {
    ObjectFixture fx;
    // The type number loses its fraction, so 2.9 selects type 2. C0 and C1 default to 0 and 1,
    // which makes 0.5 give 0.5^2 = 0.25.
    const int bare = fx.Add("<< /FunctionType 2.9 /Domain [0 1] /N 2 >>");
    const int rgb = fx.Add("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>");
    const int ranged =
        fx.Add("<< /FunctionType 2 /Domain [-1 1] /Range [0 0.5] /C0 [0] /C1 [1] /N 1 >>");
    const int c1_only = fx.Add("<< /FunctionType 2 /Domain [0 1] /C1 [0.5 0.25] /N 1 >>");

    Function f(fx.Get(bare));
    EXPECT_EQ(FunctionImpl::e_exponential, f.GetType());
    EXPECT_EQ(1, f.GetOutputCardinality());
    EXPECT_EQ(std::vector<double>{0.25}, Eval(f, 0.5));
    EXPECT_EQ(std::vector<double>{1}, Eval(f, 7)); // the input is clipped to Domain

    // At 0.25 the first output is 1 + 0.25 * (0 - 1) = 0.75 and the last is 0.25.
    EXPECT_EQ((std::vector<double>{0.75, 0, 0.25}), Eval(Function(fx.Get(rgb)), 0.25));
    const Function r(fx.Get(ranged));
    // With N 1 the raw result equals the input, so 0.75 is cut to 0.5 and -0.5 is raised to 0 by
    // Range alone; both inputs lie inside Domain.
    EXPECT_EQ(std::vector<double>{0.5}, Eval(r, 0.75));
    EXPECT_EQ(std::vector<double>{0}, Eval(r, -0.5));
    // Without C0 the zeros take C1's count.
    EXPECT_EQ((std::vector<double>{0.25, 0.125}), Eval(Function(fx.Get(c1_only)), 0.5));
}

TEST(ExponentialTest, RefusesMismatchedArraysAndMoreThanOneInput) {
    ObjectFixture fx;
    struct Case {
        int num;
        const char* cond;
        const char* message;
    } cases[] = {
        {fx.Add("<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>"), "m_input_sz==1",
         "Exponential function expects a single input."},
        {fx.Add("<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /C0 [0 0 0] /N 1 >>"),
         "m_output_sz == arr->Size()", "Invalid size of function's C0 array."},
        {fx.Add("<< /FunctionType 2 /Domain [0 1] /Range [0 1] /C1 [0 0] /N 1 >>"),
         "m_output_sz == arr->Size()", "Invalid size of function's C1 array."},
        // Without Range the count follows C1; a C0 of another length would be read past.
        {fx.Add("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1 1 1] /N 1 >>"),
         "m_output_sz == arr->Size()", "Invalid size of function's C0 array."},
        {fx.Add("<< /FunctionType 2 /Domain [0 1] >>"), "false",
         "The dictionary does not contain required key: N"},
    };
    // The constructor itself must raise, before there is a handle on which Eval could be called.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_RAISES(Function f(fx.Get(c.num)), c.cond, c.message);
    }
}

/*
 * Builds stitching functions from PDF source text in an ObjectFixture, wraps them in Function, and
 * checks the evaluated values or the exact condition and message of the exception. The pieces come
 * from Piece, whose result reveals both the piece chosen and the input it was given. An input is
 * clipped to Domain, matched to an interval of Bounds, mapped through that interval's Encode pair
 * and handed to the piece. Malformed dictionaries must fail while the Function is being
 * constructed, before any Eval.
 */
#include "PDF/Function/Stitching.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Function.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::Function;
using plx::PDF::FunctionImpl;
using plx::test::ObjectFixture;

namespace {

// Pieces that show where they were evaluated: piece i maps x to 10 i + x.
std::string Piece(int i) {
    // With N 1 the result is C0 + x (C1 - C0), that is 10 i - 1 + x: Piece(1) at 0.5 gives 9.5.
    // The wide Domain keeps Encode values such as 5 and 7 from being clipped by the piece itself.
    return "<< /FunctionType 2 /Domain [-100 100] /C0 [" + std::to_string(10 * i - 1) + "] /C1 [" +
           std::to_string(10 * i) + "] /N 1 >>";
}

} // namespace

TEST(StitchingTest, BoundsSendValuesOnABoundToTheLaterPiece) {
    ObjectFixture fx;
    const std::string pieces = "[" + Piece(0) + " " + Piece(1) + " " + Piece(2) + "]";
    const int two = fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) + " " +
                           Piece(1) + "] /Bounds [0.5] /Encode [0 1 0 1] >>");
    // Equal bounds leave piece 1 the empty interval from 0.5 to 0.5, so an input of 0.5 passes
    // over it to piece 2.
    const int doubled = fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions " + pieces +
                               " /Bounds [0.5 0.5] /Encode [0 1 0 1 0 1] >>");
    // The bound equals the Domain's end, so piece 1 covers the single point 1. Interpolating there
    // would divide by 1 - 1, hence the rule that such a piece is evaluated at 5, the start of its
    // Encode pair, giving 14.
    const int zero_width = fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) + " " +
                                  Piece(1) + "] /Bounds [1] /Encode [0 1 5 7] >>");
    struct Case {
        int num;
        double in;
        double expected; // 10 * piece + the value the piece was evaluated at, minus 1
    } cases[] = {
        {two, 0.5, 10 + 0 - 1},  // piece 1 at 0
        {two, 0.4, 0 + 0.8 - 1}, // piece 0 at 0.8
        {two, 1.0, 10 + 1 - 1},  // the Domain's end belongs to the last piece
        {two, 3.0, 10 + 1 - 1},  // clipped to Domain first
        {two, -1.0, 0 + 0 - 1},
        {doubled, 0.5, 20 + 0 - 1}, // piece 1 is never reached
        {doubled, 0.49, 0 + 0.98 - 1},
        {zero_width, 1.0, 10 + 5 - 1}, // a piece of no width takes its first Encode value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Function f(fx.Get(c.num));
        EXPECT_EQ(FunctionImpl::e_stitching, f.GetType());
        double out = 0;
        f.Eval(&c.in, &out);
        EXPECT_NEAR(c.expected, out, 1e-12);
    }
}

TEST(StitchingTest, PiecesAreSharedThroughTheCache) {
    ObjectFixture fx;
    const int piece = fx.Add(Piece(0));
    const int f =
        fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions [" + std::to_string(piece) + " 0 R " +
               std::to_string(piece) + " 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>");
    // Both entries name the same object, so the input alone decides the result: 0.75 lies halfway
    // through the second interval, is encoded to 0.5, and gives -1 + 0.5 = -0.5.
    const Function stitched(fx.Get(f));
    const Function alone(fx.Get(piece));
    EXPECT_EQ(1, stitched.GetOutputCardinality()); // follows the pieces without Range
    double x = 0.75, out = 0;
    stitched.Eval(&x, &out);
    EXPECT_NEAR(-0.5, out, 1e-12);
    EXPECT_EQ(fx.Get(piece)->Resolve(), alone.GetImpl()->GetSDFObj()->Resolve());
}

// The order of the checks matters to the table. An empty Functions array also fails the Bounds
// check, since k = 0 would need a size of -1, so the first case passes only if the input count is
// tested earlier. Encode needs two numbers per piece.
TEST(StitchingTest, RefusesBadPiecesAndArrays) {
    // Three C1 values make this a function of three outputs, which cannot stand beside Piece's
    // single one.
    const std::string rgb = "<< /FunctionType 2 /Domain [0 1] /C1 [1 1 1] /N 1 >>";
    struct Case {
        std::string body;
        const char* cond;
        const char* message;
    } cases[] = {
        {"<< /FunctionType 3 /Domain [0 1 0 1] /Functions [] /Bounds [] /Encode [] >>",
         "m_input_sz==1", "Stitching function expects a single input value"},
        {"<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) + " " + rgb +
             "] /Bounds [0.5] /Encode [0 1 0 1] >>",
         "false", "Stitching functions must have the same cardinality"},
        // Range promises more outputs than the pieces write.
        {"<< /FunctionType 3 /Domain [0 1] /Range [0 1 0 1] /Functions [" + Piece(0) +
             "] /Bounds [] /Encode [0 1] >>",
         "false", "Stitching functions must have the same cardinality"},
        {"<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
         "arr->IsArray() && arr->Size() == k-1", "Invalid size of Stitching Bounds array"},
        {"<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) +
             "] /Bounds 0 /Encode [0 1] >>",
         "arr->IsArray() && arr->Size() == k-1", "Invalid size of Stitching Bounds array"},
        {"<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) + "] /Bounds [] /Encode [0] >>",
         "arr->IsArray() && arr->Size() == k2", "Invalid size of Stitching Encode array"},
        {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [] >>", "false",
         "The dictionary does not contain required key: Functions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ObjectFixture one;
        const int num = one.Add(c.body);
        EXPECT_RAISES(Function f(one.Get(num)), c.cond, c.message);
    }
    // A piece of two inputs.
    ObjectFixture fx;
    // Its one output agrees with Piece(0), so the two inputs are what gets it refused, with the
    // same message as an output mismatch.
    const int two_in = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add }");
    const int num = fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions [" + Piece(0) + " " +
                           std::to_string(two_in) + " 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>");
    EXPECT_RAISES(Function f(fx.Get(num)), "false",
                  "Stitching functions must have the same cardinality");
}

TEST(StitchingTest, FunctionThatContainsItselfRaisesInsteadOfRecursing) {
    ObjectFixture fx;
    // The reference 1 0 R points back at this dictionary because it is the first object added to a
    // new fixture. Adding anything before it would break the cycle.
    const int self = fx.Add("<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] /Bounds [] "
                            "/Encode [0 1] >>");
    EXPECT_RAISES(Function f(fx.Get(self)), "nesting<kMaxNesting",
                  "Functions are nested too deeply.");
    // The failure left nothing behind: trying again fails the same way.
    EXPECT_RAISES(Function f(fx.Get(self)), "nesting<kMaxNesting",
                  "Functions are nested too deeply.");
}

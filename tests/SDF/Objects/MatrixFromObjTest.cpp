/*
 * Checks the conversion of an array object to a 2D matrix: the first six numbers are taken in
 * order and a null object gives the default matrix.
 */
#include "SDF/Objects/MatrixFromObj.h"

#include <gtest/gtest.h>

#include <memory>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Number.h"
#include "Support/Raises.h"

namespace {

using plx::Common::Matrix2D;
using plx::SDF::Array;

std::unique_ptr<Array> Numbers(std::initializer_list<double> values) {
    auto array = std::make_unique<Array>();
    for (double v : values) array->PushBackNumber(v);
    return array;
}

TEST(MatrixFromObjTest, SixNumbersNullOrAnError) {
    EXPECT_TRUE(plx::SDF::MatrixFromObj(Numbers({2, 0, 0, 3, 10, 20}).get()) ==
                Matrix2D(2, 0, 0, 3, 10, 20));
    // The seventh number is ignored; extra elements are no error.
    EXPECT_TRUE(plx::SDF::MatrixFromObj(Numbers({1, 2, 3, 4, 5, 6, 7}).get()) ==
                Matrix2D(1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(plx::SDF::MatrixFromObj(nullptr) == Matrix2D());
    // Four numbers fill indices 0 to 3 only, so the raise comes from the array's own bounds check.
    EXPECT_RAISES(plx::SDF::MatrixFromObj(Numbers({1, 0, 0, 1}).get()), "index<size()",
                  "Array::GetAt - Index is out of range");
    plx::SDF::Number number(1);
    EXPECT_RAISES_MSG(plx::SDF::MatrixFromObj(&number),
                      "GetAt() can't be invoked on Obj of this type.");
}

} // namespace

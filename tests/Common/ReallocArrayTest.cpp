#include "Common/ReallocArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace plx::Common {
namespace {

// The array grows from nothing past many doublings, one value and runs of values at a time:
// every value must read as appended, whatever room it had when it came.
TEST(ReallocArrayTest, KeepsEveryValueAsItGrows) {
    ReallocArray<double> array;
    std::vector<double> expected;
    EXPECT_TRUE(array.empty());
    for (int i = 0; i < 100000; ++i) {
        if (i % 3 == 0) {
            const double run[] = {double(i), -double(i), 0.5};
            array.append(run, run + 3);
            expected.insert(expected.end(), run, run + 3);
        } else if (i % 3 == 1) {
            array.append({double(i), 1.0 / (i + 1)});
            expected.insert(expected.end(), {double(i), 1.0 / (i + 1)});
        } else {
            array.push_back(i);
            expected.push_back(i);
        }
    }
    array.append(expected.data(), expected.data()); // nothing
    ASSERT_EQ(expected.size(), array.size());
    EXPECT_EQ(expected, std::vector<double>(array.begin(), array.end()));
    EXPECT_EQ(expected.back(), array[array.size() - 1]);
}

TEST(ReallocArrayTest, ClearKeepsTheRoomForTheNextValues) {
    ReallocArray<int> array;
    array.reserve(1000);
    const int* room = array.data();
    for (int i = 0; i < 1000; ++i) array.push_back(i);
    array.clear();
    EXPECT_TRUE(array.empty());
    array.append({7, 8, 9});
    // No growth: the values went where the first ones were.
    EXPECT_EQ(room, array.data());
    EXPECT_EQ((std::vector<int>{7, 8, 9}), std::vector<int>(array.begin(), array.end()));
}

} // namespace
} // namespace plx::Common

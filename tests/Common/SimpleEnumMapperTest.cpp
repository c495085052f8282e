/*
 * Checks the two-way mapping between enum values and names, first through the lists the library
 * registers and then through small hand-made ones. SimpleEnumMapperImpl takes pairs through
 * Register and must be finalized before lookups; SimpleEnumMapper is built from rows and filled by
 * its own Register. A value without a name reads as "Unknown", and a name without a value gives
 * the highest registered value.
 */
#include "Common/SimpleEnumMapper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Common/EnumNameMappers.h"
#include "Common/SimpleEnumMapperImpl.h"

using plx::EnumNameRow;
using plx::SimpleEnumMapper;
using plx::SimpleEnumMapperImpl;

namespace {

// Runs f and returns the text of the std::logic_error it throws, or "(no error)" if it returns
// normally. Exceptions of other kinds pass through and fail the test.
template <typename F> std::string LogicErrorOf(F f) {
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(SimpleEnumMapperTest, RegisteredListsMapBothWaysWithUnknownFallback) {
    const auto& annots = plx::AnnotTypeNames();
    EXPECT_EQ(19, annots.GetType("Widget"));
    EXPECT_EQ(24, annots.GetType("3D"));
    EXPECT_EQ(28, annots.GetType("NoSuchSubtype"));
    EXPECT_STREQ("Widget", annots.GetName(19));
    EXPECT_STREQ("Unknown", annots.GetName(28));
    EXPECT_STREQ("Unknown", annots.GetName(99));
    EXPECT_STREQ("Unknown", annots.GetName(-1));

    struct Case {
        const char* list;
        const SimpleEnumMapper& mapper;
        int32_t unknown;
    } cases[] = {
        {"field types", plx::FieldTypeNames(), 6},
        {"annotation subtypes", plx::AnnotTypeNames(), 28},
        {"line endings", plx::LineEndingNames(), 10},
        {"file attachment icons", plx::FileAttachmentIconNames(), 4},
        {"text icons", plx::TextIconNames(), 7},
        {"stamp icons", plx::RubberStampIconNames(), 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // No list holds this name, so the fallback comes back. It is also the last value of the
        // list, which lets the loop below run from 0 through it: 0 to 6 for the field types.
        EXPECT_EQ(c.unknown, c.mapper.GetType("?"));
        // Every value round-trips through its name.
        for (int32_t v = 0; v <= c.unknown; ++v)
            EXPECT_EQ(v, c.mapper.GetType(c.mapper.GetName(v)));
    }
    EXPECT_STREQ("None", plx::LineEndingNames().GetName(9));
    EXPECT_EQ(5, plx::LineEndingNames().GetType("Butt"));
}

TEST(SimpleEnumMapperTest, DenseValuesInAnyOrderGetADirectTable) {
    SimpleEnumMapperImpl impl;
    // The values arrive as 0, 2, 1 but fill 0 to 2 without a gap, and that is what allows the
    // direct table.
    for (const auto& [v, n] : {std::pair{0, "A"}, {2, "C"}, {1, "B"}}) impl.Register(v, n);
    impl.Finalize();
    EXPECT_TRUE(impl.HasDirectTable());
    EXPECT_STREQ("C", impl.GetName(2));
    EXPECT_STREQ("Unknown", impl.GetName(3));
    // The fallback is the highest value, 2, not the last one registered, which was 1.
    EXPECT_EQ(2, impl.GetType("zzz"));
}

TEST(SimpleEnumMapperTest, ListWithAGapKeepsItsMaps) {
    SimpleEnumMapperImpl impl;
    impl.Register(0, "Zero");
    impl.Register(2, "Two");
    impl.Finalize();
    EXPECT_FALSE(impl.HasDirectTable());
    EXPECT_STREQ("Two", impl.GetName(2));
    // 1 lies inside the range 0 to 2 but was never registered, so it must read as unknown rather
    // than take a neighbour's name.
    EXPECT_STREQ("Unknown", impl.GetName(1));
    EXPECT_EQ(2, impl.GetType("Other"));
    EXPECT_EQ(0, impl.GetType("Zero"));
}

TEST(SimpleEnumMapperTest, FirstRegistrationWinsInEachDirection) {
    SimpleEnumMapperImpl impl;
    impl.Register(0, "First");
    impl.Register(0, "Second"); // same value: name kept
    impl.Register(1, "First");  // same name: value kept
    impl.Finalize();
    EXPECT_STREQ("First", impl.GetName(0));
    // The round trip is not exact here: 1 gives "First", and "First" gives 0.
    EXPECT_STREQ("First", impl.GetName(1));
    EXPECT_EQ(0, impl.GetType("First"));
    EXPECT_EQ(0, impl.GetType("Second")); // its name-to-value pair still went in
}

TEST(SimpleEnumMapperTest, UseBeforeFillingRaisesLogicErrors) {
    SimpleEnumMapperImpl empty;
    EXPECT_EQ("EnumTypeRegistry not initialized.", LogicErrorOf([&] { empty.Finalize(); }));
    EXPECT_EQ("EnumTypeRegistry not initialized.", LogicErrorOf([&] { empty.GetName(0); }));
    EXPECT_EQ("EnumTypeRegistry not initialized.", LogicErrorOf([&] { empty.GetType("A"); }));

    // The last row gives "Unknown" the value 1, which is what the unlisted name "B" maps to at the
    // end of the test.
    static constexpr EnumNameRow kRows[] = {{0, "A"}, {1, "Unknown"}};
    SimpleEnumMapper mapper(kRows);
    EXPECT_EQ("SimpleEnumMapper::GetType called before initialization.",
              LogicErrorOf([&] { mapper.GetType("A"); }));
    mapper.Register();
    // A repeated call neither raises nor changes the lookups.
    mapper.Register(); // once only
    EXPECT_EQ(0, mapper.GetType("A"));
    EXPECT_EQ(1, mapper.GetType("B"));
}

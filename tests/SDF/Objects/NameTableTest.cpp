/*
 * Checks the name table in both directions, from a text to its slot and from a slot back to its
 * text, and then how Name builds on it. The expected names are read at run time from a list in the
 * source tree, so the list, the table and the counts written here have to change together. A Name
 * either points at a table entry or holds a text of its own, and the last tests move names between
 * these two states.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "SDF/Objects/Name.h"
#include "SDF/Objects/NameTable.h"

using plx::SDF::Name;
using plx::SDF::NameTable;

namespace {

std::vector<std::string> PredefinedNames() {
    // From the source tree: the test may run from any folder of any build tree.
    std::ifstream in(std::filesystem::path(PLX_TEST_DATA_DIR) / "../../tools/predefined_names.txt");
    // If the list can't be opened, getline fails at once and the result is empty; the size check
    // in the caller then reports it.
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

} // namespace

TEST(NameTableTest, EveryPredefinedNameHasItsOwnSlot) {
    std::vector<std::string> names = PredefinedNames();
    // An assertion, not an expectation: with an empty list the loop below would check nothing.
    ASSERT_EQ(627u, names.size());
    std::set<int32_t> slots;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        int32_t slot = NameTable::Lookup(n.data(), n.size());
        ASSERT_NE(NameTable::kNone, slot);
        EXPECT_LT(slot, static_cast<int32_t>(NameTable::kSlotCount));
        EXPECT_STREQ(n.c_str(), NameTable::GetText(static_cast<uint32_t>(slot)));
        slots.insert(slot);
    }
    // The set drops repeated slots, so 627 entries mean that no two names share one.
    EXPECT_EQ(627u, slots.size());
}

TEST(NameTableTest, TextsOutsideTheTableMiss) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"extension of a name", "Type1x"},
        {"prefix of a name", "Typ"},
        {"case differs", "type"},
        {"name followed by a NUL", std::string("Type\0", 5)},
        {"26 bytes starting with a 25-byte name", "OutputConditionIdentifierX"},
        {"high bytes", "\xE9\xE9\xE9"},
    };
    // The length is passed along with the text, so the NUL in the five-byte case counts as a byte
    // and "Type" must not match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameTable::kNone, NameTable::Lookup(c.text.data(), c.text.size()));
    }
}

TEST(NameTableTest, UnusedSlotsHoldTheEmptyText) {
    int empty = 0;
    for (uint32_t i = 0; i < NameTable::kSlotCount; ++i) empty += NameTable::GetText(i)[0] == '\0';
    // 1809 slots less 627 names leaves 1182 empty ones; a new name changes this count as well as
    // the two above.
    EXPECT_EQ(1809 - 627, empty);
}

TEST(NameTableTest, PredefinedNamesPointIntoTheTable) {
    Name type("Type");
    EXPECT_TRUE(type.IsPredefined());
    // Both sides are char pointers, so this compares addresses: the name must refer to the table's
    // own text, not to an equal copy.
    EXPECT_EQ(NameTable::GetText(plx::SDF::e_Type), type.GetName());
    Name by_id(plx::SDF::e_Type);
    EXPECT_EQ(type.GetName(), by_id.GetName());

    Name owned("Type1x");
    EXPECT_FALSE(owned.IsPredefined());
    EXPECT_STREQ("Type1x", owned.GetName());

    // A predefined text of 25 bytes with one more byte is owned.
    Name long_name("OutputConditionIdentifierX", 25);
    EXPECT_TRUE(long_name.IsPredefined());
    Name longer("OutputConditionIdentifierX", 26);
    EXPECT_FALSE(longer.IsPredefined());
    EXPECT_STREQ("OutputConditionIdentifierX", longer.GetName());
}

TEST(NameTableTest, SetNameSwitchesBetweenOwnedAndPredefinedText) {
    Name n("Custom");
    n.SetName("Page");
    EXPECT_TRUE(n.IsPredefined());
    n.SetName("Other");
    EXPECT_FALSE(n.IsPredefined());
    // Setting a name from its own text keeps it intact.
    n.SetName(n.GetName());
    EXPECT_STREQ("Other", n.GetName());
    // The temporary Name is gone after this statement, so the clone has to stand on its own.
    std::unique_ptr<plx::SDF::Obj> clone(Name(plx::SDF::e_Page_Element).Clone());
    EXPECT_STREQ("Page Element", clone->GetName());
    EXPECT_TRUE(static_cast<Name*>(clone.get())->IsPredefined());
}

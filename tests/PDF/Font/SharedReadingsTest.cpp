/*
 * Checks the store that lets fonts share what was read from one document object, first through
 * SharedReadings::Get and then through CIDMetrics and CMap. A reading belongs to an object and a
 * kind: the first Get runs the callback, and later ones get the same result until the document
 * changes. It lasts while someone holds it or while it is among the recent ones, which are limited
 * in number and in bytes. Most checks count callback runs, so the order of the calls is part of
 * each test.
 */
#include "PDF/Font/SharedReadings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "PDF/Font/CIDMetrics.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Resource.h"
#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

// Documents are locals of the test bodies, so they are gone before TearDown closes the resource
// document.
class SharedReadingsTest : public ::testing::Test {
protected:
    void SetUp() override { Resource::OpenResourceDoc(); }
    void TearDown() override { Resource::Terminate(); }
};

// What a font reads from its /ToUnicode stream `stream`, the read CMap's own table with it.
struct Reading {
    std::unique_ptr<CMap> cmap;
    const CMapTable* table = nullptr;
};

// When the stream gives no CMap, both members stay null. The CMap is returned along with the table
// pointer so that the table is still alive when two of them are compared.
Reading ReadStream(const SDF::Obj& stream) {
    Reading r;
    r.cmap = CMap::Create(stream);
    if (r.cmap) r.table = &static_cast<const CMapStm&>(*r.cmap).GetTable();
    return r;
}

TEST_F(SharedReadingsTest, AnIndirectObjectIsReadOnceWhileTheDocumentStaysAsItIs) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    const int array = b.Add("[1 2 3]");
    const int holder = b.Add("<< /Shared " + std::to_string(array) + " 0 R /Own [4 5] >>");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    const SDF::Obj* shared = doc.GetObj(holder)->FindObj(SDF::Name("Shared"));
    const SDF::Obj* own = doc.GetObj(holder)->FindObj(SDF::Name("Own"));
    ASSERT_TRUE(shared && own);

    int reads = 0;
    const auto size_of = [&](const SDF::Obj& obj, SharedReadings::Kind kind) {
        // The callback runs only if there is no reading to share, so `reads` counts real readings
        // and not calls.
        return SharedReadings::Get<size_t>(obj, kind, [&] {
            ++reads;
            return std::make_shared<const size_t>(obj.Size());
        });
    };
    EXPECT_EQ(3u, *size_of(*shared, SharedReadings::e_widths));
    EXPECT_EQ(3u, *size_of(*doc.GetObj(array), SharedReadings::e_widths));
    EXPECT_EQ(1, reads) << "the reference and the object are one object";
    size_of(*shared, SharedReadings::e_vertical_metrics);
    EXPECT_EQ(2, reads) << "another kind is another reading";
    // Direct objects in one holder all answer the same number, so a reading stored under it could
    // be handed to the wrong one. Both calls therefore read, and the count goes from 2 to 4.
    size_of(*own, SharedReadings::e_widths);
    size_of(*own, SharedReadings::e_widths);
    EXPECT_EQ(4, reads) << "a direct object answers its holder's number, and is read each time";

    // A change to the document forgets what was read.
    doc.GetObj(array)->PushBackName("x");
    EXPECT_EQ(4u, *size_of(*shared, SharedReadings::e_widths));
    EXPECT_EQ(5, reads);

    // A reading that fails fails again without reading.
    const auto fail = [&] {
        // Nothing has been read under this kind yet, so the first call does run the callback. The
        // second raises the remembered error, and the count rises by one only. The callback's
        // return type is spelled out because its body has no return to deduce it from.
        return SharedReadings::Get<size_t>(*shared, SharedReadings::e_cmap,
                                           [&]() -> std::shared_ptr<const size_t> {
                                               ++reads;
                                               PLX_RAISE("Not a CMap");
                                           });
    };
    EXPECT_RAISES_MSG(fail(), "Not a CMap");
    EXPECT_RAISES_MSG(fail(), "Not a CMap");
    EXPECT_EQ(6, reads);
}

TEST_F(SharedReadingsTest, AReadingLastsWhileHeldOrAmongTheRecentOnes) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    std::vector<int> arrays;
    // Makes kRecent + 2 arrays: one that is held, one that is let go, and exactly kRecent more to
    // push the second out.
    for (size_t i = 0; i <= SharedReadings::kRecent + 1; ++i) arrays.push_back(b.Add("[1]"));
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    int reads = 0;
    const auto read = [&](int number) {
        return SharedReadings::Get<int>(*doc.GetObj(number), SharedReadings::e_widths, [&] {
            ++reads;
            return std::make_shared<const int>(number);
        });
    };
    // The only reading whose pointer the test keeps; the results of the others are dropped at
    // once.
    const std::shared_ptr<const int> held = read(arrays[0]);
    read(arrays[1]);
    for (size_t i = 2; i < arrays.size(); ++i) read(arrays[i]);
    EXPECT_EQ(int(arrays.size()), reads);
    // Compares the pointers, so it must be the very same reading and not an equal one read again.
    EXPECT_EQ(held, read(arrays[0])) << "held by its font";
    EXPECT_EQ(arrays[1], *read(arrays[1]));
    EXPECT_EQ(int(arrays.size()) + 1, reads) << "let go, and past the recent ones";
    EXPECT_EQ(arrays.back(), *read(arrays.back()));
    EXPECT_EQ(int(arrays.size()) + 1, reads) << "among the recent ones";
}

TEST_F(SharedReadingsTest, TheRecentReadingsHoldNoMoreThanTheirBytes) {
    // A reading that tells what it holds, as a CMap's table does.
    struct Large {
        // The size is only claimed, so the byte limit can be reached without allocating that much.
        size_t bytes;
        size_t GetHeldBytes() const { return bytes; }
    };
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    const int first = b.Add("[1]"), second = b.Add("[2]"), huge = b.Add("[3]");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    int reads = 0;
    const auto read = [&](int number, size_t bytes) {
        // The result is dropped at once, so nothing but the recent readings can keep it alive.
        SharedReadings::Get<Large>(*doc.GetObj(number), SharedReadings::e_cmap, [&] {
            ++reads;
            return std::make_shared<const Large>(Large{bytes});
        });
    };
    // Two of these are more than kRecentBytes together while one alone fits, so each new one
    // pushes the other out.
    const size_t half = SharedReadings::kRecentBytes / 2 + 1;
    read(first, half);
    read(second, half);
    read(second, half);
    EXPECT_EQ(2, reads);
    // The second reading had pushed this one out, so it is read again and in turn pushes out the
    // second.
    read(first, half);
    EXPECT_EQ(3, reads) << "let go by its fonts, and the oldest past the bytes";
    read(huge, SharedReadings::kRecentBytes + 1);
    read(huge, SharedReadings::kRecentBytes + 1);
    EXPECT_EQ(5, reads) << "larger than all the recent ones may hold";
    // Still there from the third read: the oversized reading was turned away before anything was
    // dropped to make room for it.
    read(first, half);
    EXPECT_EQ(5, reads) << "the one too large let nothing go";
}

TEST_F(SharedReadingsTest, FontsOfOneWidthArrayShareItsMetrics) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // CIDs 1 and 2 are 100 and 200 wide, and CIDs 10 to 20 are all 300 wide.
    const int widths = b.Add("[1 [100 200] 10 20 300]");
    const std::string ref = std::to_string(widths) + " 0 R";
    const int first = b.Add("<< /W " + ref + " /W2 [1 [-900 50 800]] >>");
    const int second = b.Add("<< /W " + ref + " /DW 7 >>");
    // Two fonts written inside one object: their arrays are direct, each its own.
    const int both = b.Add("<< /A << /W [1 [111]] >> /B << /W [1 [222]] >> >>");
    // A first and a last CID with no width after them, so the group is incomplete.
    const int cut = b.Add("[1 2]");
    const int cut_first = b.Add("<< /W " + std::to_string(cut) + " 0 R >>");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));

    const CIDMetrics one(*doc.GetObj(first)), two(*doc.GetObj(second));
    for (const CIDMetrics* m : {&one, &two}) {
        EXPECT_EQ(200, m->GetWidth(2));
        EXPECT_EQ(300, m->GetWidth(15));
        EXPECT_EQ(300, m->GetMaxWidth());
    }
    // CID 3 is not in the array, so the default applies: 1000 when /DW is absent, 7 for the second
    // font. The default belongs to the font and must not be shared along with the array.
    EXPECT_EQ(1000, one.GetWidth(3));
    EXPECT_EQ(7, two.GetWidth(3));
    EXPECT_TRUE(one.HasVertical(1));
    EXPECT_FALSE(two.HasVertical(1));
    EXPECT_EQ(-900, one.GetVertical(1).w1y);

    const SDF::Obj* holder = doc.GetObj(both);
    // Both arrays answer the number of the same holder. Sharing by that number alone would give
    // 111 twice.
    EXPECT_EQ(111, CIDMetrics(*holder->FindObj(SDF::Name("A"))).GetWidth(1));
    EXPECT_EQ(222, CIDMetrics(*holder->FindObj(SDF::Name("B"))).GetWidth(1));

    // A group cut short raises for every font of the array.
    for (int round = 0; round < 2; ++round) {
        // The second round must raise as well, not hand out metrics left half read by the first.
        EXPECT_THROW(CIDMetrics{*doc.GetObj(cut_first)}, Common::Exception);
    }
}

TEST_F(SharedReadingsTest, FontsOfOneStreamShareWhatItsProgramGave) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    const int shared = b.AddStream("", "1 beginbfchar <01> <0061> endbfchar");
    const int broken = b.AddStream("", "1 begincidchar <> 1 endcidrange");
    // A font dictionary whose /ToUnicode is the shared stream.
    const int font = b.Add("<< /ToUnicode " + std::to_string(shared) + " 0 R >>");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    SDF::Obj* stream = doc.GetObj(shared);
    // Reached through the font's dictionary, this is a different Obj from `stream` but leads to
    // the same stream.
    const SDF::Obj* entry = doc.GetObj(font)->FindObj(SDF::Name(SDF::e_ToUnicode));
    ASSERT_NE(nullptr, entry);

    const Reading first = ReadStream(*stream);
    const Reading second = ReadStream(*entry);
    ASSERT_TRUE(first.cmap && second.cmap);
    // The two CMaps are separate objects, and only the table behind them is shared.
    EXPECT_EQ(first.table, second.table) << "one table, read once";
    EXPECT_EQ(stream, first.cmap->GetSDFObj());
    EXPECT_EQ(entry, second.cmap->GetSDFObj()) << "each CMap names the object it was given";
    char16_t unit = 0;
    uint32_t count = 0;
    EXPECT_TRUE(second.cmap->MapToUnicode(1, &unit, 1, count));
    EXPECT_EQ(u'a', unit);
    EXPECT_EQ(nullptr, CMap::Create(*doc.GetObj(broken)));
    EXPECT_EQ(nullptr, CMap::Create(*doc.GetObj(broken))) << "and stays none";

    // A change to the document reads the stream again.
    stream->PutNumber(SDF::e_WMode, 1);
    const Reading changed = ReadStream(*stream);
    ASSERT_TRUE(changed.cmap);
    EXPECT_FALSE(changed.cmap->IsHorizontalMode());
    EXPECT_TRUE(first.cmap->IsHorizontalMode()) << "a CMap read before stays as it was";
    EXPECT_EQ(changed.table, ReadStream(*entry).table);
}

TEST_F(SharedReadingsTest, AParentIsReadAsTheChainFromEachStreamGivesIt) {
    // Objects 2 and 3 name each other: read from 2, 3 has no parent (the chain comes back to
    // 2); read from 3 itself, its parent is 2.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // The numbers are checked because the /UseCMap references are written by hand.
    EXPECT_EQ(2, b.AddStream("/UseCMap 3 0 R", "1 begincidchar <01> 10 endcidchar"));
    EXPECT_EQ(3, b.AddStream("/UseCMap 2 0 R", "1 begincidchar <02> 20 endcidchar"));
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    // The second round may be answered from shared readings and must give the same results as the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<CMap> two = CMap::Create(*doc.GetObj(2));
        // Stream 3 has just been read as the parent of 2, where it has no parent of its own. If
        // that reading were reused here, code 1 would not be found.
        const std::unique_ptr<CMap> three = CMap::Create(*doc.GetObj(3));
        ASSERT_TRUE(two && three);
        // Stream 2 maps only code 1 itself; code 2 is answered by its parent, stream 3.
        EXPECT_EQ(20u, two->MapToCID(2));
        EXPECT_EQ(10u, three->MapToCID(1));
        const CMap* parent = static_cast<const CMapStm&>(*two).GetParent();
        ASSERT_NE(nullptr, parent);
        // The chain stops here instead of going back to stream 2, so a lookup can't run in
        // circles.
        EXPECT_EQ(nullptr, static_cast<const CMapStm&>(*parent).GetParent());
    }
}

} // namespace
} // namespace plx::PDF::Fnt

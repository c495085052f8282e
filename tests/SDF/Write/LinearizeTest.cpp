// Linearized saves: the order of the objects (first page, shared objects, the rest), the
// renumbering with and without object streams, the normalised pages, the hint tables
// against values worked out from the written file, the layout of the file's head, and
// qpdf's verdict on the results when qpdf is installed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/Crypto/MD5.h"
#include "Filters/FilterReader.h"
#include "Filters/MemoryFilter.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/DocImpl.h"
#include "SDF/Security/SigDictTracker.h"
#include "SDF/Security/SignatureHandler.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFLinarDoc.h"
#include "SDF/Security/DigestHandler.h"
#include "Support/Files.h"
#include "Support/PdfBuilder.h"
#include "Support/Qpdf.h"
#include "Support/Raises.h"
#include "SDF/DocFixture.h"

namespace plx::SDF {
namespace {

using plx::test::MemoryInput;
using plx::test::PdfBuilder;

constexpr uint32_t kLinearize = SDFDoc::e_linearize;
constexpr uint32_t kLinearizeTables = SDFDoc::e_linearize | SDFDoc::e_no_object_streams;

std::string Content(const std::string& text) {
    return "BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET";
}

// Three pages under one tree that passes /MediaBox and /Resources on: the font (6) is on
// every page, the image (11) on pages 2 and 3; /Info (12) hangs off the trailer and
// object 13 is reached by nothing.
std::string ThreePages() {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595 842] "
          "/Resources << /Font << /F1 6 0 R >> >> >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Resources << /Font << /F1 6 0 R >> "
          "/XObject << /Im 11 0 R >> >> >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Resources << /Font << /F1 6 0 R >> "
          "/XObject << /Im 11 0 R >> >> >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.AddStream("", Content("one"));
    b.AddStream("", Content("two") + " q 10 0 0 10 0 0 cm /Im Do Q");
    b.AddStream("", Content("three") + " q 10 0 0 10 0 0 cm /Im Do Q");
    b.Add("null");
    b.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8",
                std::string("\x00\x40\x80\xFF", 4));
    b.Add("<< /Title (Three) >>");
    b.Add("<< /Unreached true >>");
    return b.Build("/Root 1 0 R /Info 12 0 R");
}

// Outlines, named destinations (in the catalog's /Dests and in a /Names tree) and page
// thumbnails; the first page's thumbnail uses the colour space (13, with its profile 19)
// that the page itself uses. `catalog_extra` goes into the catalog.
std::string Navigation(const std::string& catalog_extra = "") {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /Names << /Dests 9 0 R >> "
          "/Dests 10 0 R " + catalog_extra + " >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Thumb 12 0 R "
          "/Resources << /ColorSpace << /CS 13 0 R >> >> >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 14 0 R /Thumb 15 0 R >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 16 0 R >>");
    b.Add("<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>");
    b.Add("<< /Title (One) /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>");
    b.Add("<< /Title (Two) /Parent 6 0 R /Prev 7 0 R /Dest [4 0 R /Fit] >>");
    b.Add("<< /Names [(a) 17 0 R] >>");
    b.Add("<< /b 18 0 R >>");
    b.AddStream("", "0 0 m 10 10 l S");
    b.AddStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 13 0 R", "A");
    b.Add("[/ICCBased 19 0 R]");
    b.AddStream("", "0 0 m 20 20 l S");
    b.AddStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "B");
    b.AddStream("", "0 0 m 30 30 l S");
    b.Add("[5 0 R /Fit]");
    b.Add("[4 0 R /XYZ 0 0 0]");
    b.AddStream("/N 1", "profile");
    return b.Build("/Root 1 0 R");
}

// Three pages, tagged: the links of pages 2 and 3 (7, 8) and their actions (12, 13) are
// reached from their pages and from the structure tree (9).
std::string TaggedLinks() {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 9 0 R /MarkInfo << /Marked true >> >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R /StructParents 0 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Annots [7 0 R] /StructParents 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Annots [8 0 R] /StructParents 2 >>");
    b.AddStream("", "0 0 m 10 10 l S");
    b.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 4 0 R /A 12 0 R /StructParent 3 >>");
    b.Add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 5 0 R /A 13 0 R /StructParent 4 >>");
    b.Add("<< /Type /StructTreeRoot /K 10 0 R /ParentTree 14 0 R >>");
    b.Add("<< /S /Document /P 9 0 R /K [11 0 R 15 0 R] >>");
    b.Add("<< /S /Link /P 10 0 R /Pg 4 0 R /K << /Type /OBJR /Obj 7 0 R >> >>");
    b.Add("<< /S /URI /URI (http://example.com/a) >>");
    b.Add("<< /S /URI /URI (http://example.com/b) >>");
    b.Add("<< /Nums [3 11 0 R 4 15 0 R] >>");
    b.Add("<< /S /Link /P 10 0 R /Pg 5 0 R /K << /Type /OBJR /Obj 8 0 R >> >>");
    return b.Build("/Root 1 0 R");
}

std::unique_ptr<SDFLinarDoc> OpenLinearized(const std::string& bytes) {
    return std::make_unique<SDFLinarDoc>(MemoryInput(bytes));
}

std::string Save(SDFLinarDoc& doc, uint32_t flags) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    doc.Save(&bytes, &size, flags, nullptr, "%PDF-1.7");
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// qpdf's complaints about a saved file: empty when --check-linearization (for a file
// saved linearized) and --check pass without a warning, or when qpdf is not installed.
std::string QpdfComplaints(const std::string& pdf, bool linearized = true) {
    if (!plx::test::HaveQpdf()) return "";
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("plx-lin-" + std::to_string(::getpid()) + ".pdf"))
                                 .string();
    std::ofstream(path, std::ios::binary) << pdf;
    std::string problems;
    if (linearized) problems += plx::test::QpdfProblems(path, "", "--check-linearization", true);
    problems += plx::test::QpdfProblems(path, "", "--check", true);
    std::filesystem::remove(path);
    return problems;
}

TEST(LinearizeTest, OrdersPagesSharedObjectsAndTheRestWithoutObjectStreams) {
    auto doc = OpenLinearized(ThreePages());
    std::vector<Indirect*> old(14);
    for (uint32_t i = 1; i < old.size(); ++i) old[i] = doc->GetObj(i);
    doc->LinearizeObjects(false);
    const lindetail::LinInfo* info = doc->GetLinInfo();
    ASSERT_TRUE(info);
    // Pages 2 and 3 with their content, then the image they share; the page tree and
    // /Info; then the first-page section from the linearization dictionary to the hint
    // stream; object 13 is gone.
    const std::vector<std::pair<Indirect*, uint32_t>> expected = {
        {old[4], 1},  {old[8], 2},  {old[5], 3},  {old[9], 4}, {old[11], 5}, {old[2], 6},
        {old[12], 7}, {old[1], 9}, {old[3], 10}, {old[6], 11}, {old[7], 12},
    };
    for (const auto& [entry, num] : expected) EXPECT_EQ(num, entry->GetObjNum());
    EXPECT_EQ(8u, info->lin_dict->GetObjNum());
    EXPECT_EQ(13u, info->hint_stream->GetObjNum());
    EXPECT_EQ(14u, doc->GetImpl()->GetXRefSize());
    EXPECT_EQ(10, info->lin_dict->FindObj(e_O)->GetNumber());
    EXPECT_EQ(3, info->lin_dict->FindObj(e_N)->GetNumber());
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 2}), info->counts);
    ASSERT_EQ(1u, info->shared.size());
    EXPECT_EQ(old[11], info->shared[0]);
    // The first page's objects have identifiers 0 to 2, the image 3; pages 2 and 3 both
    // list the font (a first-page object) and the image.
    EXPECT_EQ(0u, info->ids.at(old[3]));
    EXPECT_EQ(1u, info->ids.at(old[6]));
    EXPECT_EQ(3u, info->ids.at(old[11]));
    ASSERT_EQ(3u, info->records.size());
    for (size_t page : {1, 2})
        EXPECT_EQ((std::set<Indirect*>{old[6], old[11]}), info->records[page].own);
    // Every page carries what it inherited; the tree keeps none of it.
    for (Indirect* page : {old[3], old[4], old[5]}) {
        ASSERT_TRUE(page->FindObj(e_MediaBox));
        EXPECT_EQ(595, page->FindObj(e_MediaBox)->GetAt(2)->GetNumber());
        EXPECT_TRUE(page->FindObj(e_Resources));
    }
    EXPECT_FALSE(old[2]->FindObj(e_MediaBox));
    EXPECT_FALSE(old[2]->FindObj(e_Resources));
    doc->FreeLinearizationData();
}

TEST(LinearizeTest, AnObjectOnePageReachesTwiceIsNotShared) {
    // Page 2 names the font (5) twice and its image's colour space (7) is also a page
    // resource; page 3 has neither.
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 8 0 R] /Count 3 /MediaBox [0 0 100 100] >>");
    b.Add("<< /Type /Page /Parent 2 0 R >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R /F2 5 0 R >> "
          "/ColorSpace << /C 7 0 R >> /XObject << /Im 6 0 R >> >> >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    b.AddStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace 7 0 R", "A");
    b.Add("[/Indexed /DeviceRGB 0 <000000>]");
    b.Add("<< /Type /Page /Parent 2 0 R >>");
    for (bool object_streams : {false, true}) {
        SCOPED_TRACE(object_streams);
        auto doc = OpenLinearized(b.Build("/Root 1 0 R"));
        Indirect* page2 = doc->GetObj(4);
        std::vector<Indirect*> own = {doc->GetObj(5), doc->GetObj(6), doc->GetObj(7)};
        doc->LinearizeObjects(object_streams);
        const lindetail::LinInfo* info = doc->GetLinInfo();
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->shared.empty());
        EXPECT_EQ(4u, info->counts[1]);
        for (Indirect* obj : own) {
            EXPECT_LT(page2->GetObjNum(), obj->GetObjNum());
            EXPECT_GE(info->pages[1].last->GetObjNum(), obj->GetObjNum());
        }
        doc->FreeLinearizationData();
    }
}

TEST(LinearizeTest, RenumbersIntoObjectStreams) {
    auto doc = OpenLinearized(ThreePages());
    std::vector<Indirect*> old(14);
    for (uint32_t i = 1; i < old.size(); ++i) old[i] = doc->GetObj(i);
    doc->LinearizeObjects(true);
    const lindetail::LinInfo* info = doc->GetLinInfo();
    ASSERT_TRUE(info);
    // The pages and the image as before; the stream of the rest (6) holds the page tree
    // and /Info (7, 8); the first page's objects end with their object stream (13), then
    // come the hint stream, the two numbers kept for the cross-reference streams and the
    // font inside the first page's object stream (17).
    const std::vector<std::pair<Indirect*, uint32_t>> direct = {
        {old[4], 1}, {old[8], 2}, {old[5], 3}, {old[9], 4}, {old[11], 5},
        {old[1], 10}, {old[3], 11}, {old[7], 12},
    };
    for (const auto& [entry, num] : direct) {
        EXPECT_EQ(num, entry->GetObjNum());
        EXPECT_EQ(Indirect::e_in_use, entry->GetEntryType());
        EXPECT_EQ(0, entry->GetGenNum());
    }
    DocImpl& impl = *doc->GetImpl();
    const std::vector<std::tuple<Indirect*, uint32_t, uint32_t>> members = {
        {old[2], 7, 6}, {old[12], 8, 6}, {old[6], 17, 13}};
    for (const auto& [entry, num, stream] : members) {
        EXPECT_EQ(num, entry->GetObjNum());
        EXPECT_EQ(Indirect::e_compressed, entry->GetEntryType());
        EXPECT_EQ(stream, entry->GetOffset());
        EXPECT_TRUE(impl.GetObj(stream)->FindObj(e_Type)->IsName(e_ObjStm));
    }
    EXPECT_EQ(9u, info->lin_dict->GetObjNum());
    EXPECT_EQ(14u, info->hint_stream->GetObjNum());
    EXPECT_EQ(15u, info->xref_stream_slot);
    EXPECT_EQ(18u, impl.GetXRefSize());
    // The first page's object stream counts as one of its objects and is its last.
    EXPECT_EQ(13u, info->pages.front().last->GetObjNum());
    EXPECT_EQ(3u, info->counts.front());
    EXPECT_EQ(2u, info->ids.at(impl.GetObj(13)));
    doc->FreeLinearizationData();
}

TEST(LinearizeTest, SectionsOfOutlinesNamedDestinationsAndThumbnails) {
    struct Case {
        const char* name;
        std::string catalog_extra;
        bool outlines_first;
    };
    const Case cases[] = {{"outlines after the pages", "", false},
                          {"outlines opened with the document", "/PageMode /UseOutlines", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = OpenLinearized(Navigation(c.catalog_extra));
        std::vector<Indirect*> old(20);
        for (uint32_t i = 1; i < old.size(); ++i) old[i] = doc->GetObj(i);
        doc->LinearizeObjects(false);
        const lindetail::LinInfo* info = doc->GetLinInfo();
        ASSERT_TRUE(info);
        const uint32_t first_page = old[3]->GetObjNum();
        // The outline objects are one run, in the first page's section only when the
        // document opens with them.
        EXPECT_EQ(3u, info->outlines_count);
        EXPECT_EQ(info->outlines_first, old[6]->GetObjNum());
        EXPECT_EQ(c.outlines_first, info->outlines_first > first_page);
        EXPECT_EQ(c.outlines_first ? 7u : 4u, info->counts.front());
        // /Dests with its destination, then the /Names tree with its own.
        EXPECT_EQ(4u, info->dests_count);
        EXPECT_EQ(info->dests_first, old[10]->GetObjNum());
        EXPECT_EQ(info->dests_first + 3, old[17]->GetObjNum());
        // The thumbnails: page 1's image with its own copy of the profile, page 2's image.
        ASSERT_TRUE(info->has_thumbs);
        EXPECT_EQ((std::vector<uint32_t>{2, 1, 0}), info->thumb_counts);
        ASSERT_EQ(3u, info->thumbs.size());
        EXPECT_EQ(old[12], info->thumbs[0]);
        EXPECT_EQ(old[15], info->thumbs[2]);
        EXPECT_EQ(info->first_thumb, old[12]->GetObjNum());
        EXPECT_NE(old[19], info->thumbs[1]);
        EXPECT_EQ("profile", plx::test::StreamText(*doc->GetImpl(), info->thumbs[1]->GetObjNum()));
        EXPECT_EQ(old[19], old[13]->GetAt(1));
        // Page thumbnails and outlines come after the page tree and before what only
        // the trailer reaches.
        EXPECT_LT(old[2]->GetObjNum(), info->first_thumb);
        doc->FreeLinearizationData();
    }
}

TEST(LinearizeTest, SavedFilesPassQpdfAndReadBack) {
    const std::string fixtures[] = {ThreePages(), Navigation(),
                                    Navigation("/PageMode /UseOutlines"), TaggedLinks()};
    for (const std::string& fixture : fixtures) {
        for (uint32_t flags : {kLinearize, kLinearizeTables}) {
            SCOPED_TRACE(flags);
            auto doc = OpenLinearized(fixture);
            const std::string saved = Save(*doc, flags);
            EXPECT_EQ("", QpdfComplaints(saved));
            auto reread = OpenLinearized(saved);
            EXPECT_FALSE(reread->GetImpl()->IsRepaired());
            EXPECT_EQ(nullptr, doc->GetLinInfo());
            // The document reads what it wrote.
            EXPECT_EQ(3, doc->GetTrailer()->FindObj(e_Root)->FindObj(e_Pages)->FindObj(e_Count)->GetNumber());
        }
    }
}

// Reads the fields of a hint table, most significant bit first.
class BitReader {
public:
    explicit BitReader(const std::string& bytes, size_t from = 0) : m_bytes(bytes), m_bit(8 * from) {}
    uint64_t Get(uint32_t width) {
        uint64_t value = 0;
        for (uint32_t i = 0; i < width; ++i, ++m_bit) {
            const auto byte = static_cast<uint8_t>(m_bytes.at(m_bit / 8));
            value = value << 1 | ((byte >> (7 - m_bit % 8)) & 1);
        }
        return value;
    }
    void Pad() { m_bit = (m_bit + 7) / 8 * 8; }

private:
    const std::string& m_bytes;
    size_t m_bit;
};

uint32_t Width(uint64_t spread) {
    uint32_t bits = 0;
    for (; spread; spread >>= 1) ++bits;
    return bits;
}

TEST(LinearizeTest, HintTablesOfThreePagesMatchTheWrittenFile) {
    auto doc = OpenLinearized(ThreePages());
    const std::string saved = Save(*doc, kLinearizeTables);
    auto file = OpenLinearized(saved);
    DocImpl& impl = *file->GetImpl();
    auto off = [&](uint32_t num) { return impl.GetObj(num)->GetOffset(); };
    // Numbers as ordered above: pages 2 and 3 are 1-2 and 3-4, the shared image 5, the
    // linearization dictionary 8, the first page 10-12, the hint stream 13.
    const Obj* lin = impl.GetObj(8);
    ASSERT_TRUE(lin->FindObj(e_Linearized));
    const uint64_t hint_pos = static_cast<uint64_t>(lin->FindObj(e_H)->GetAt(0)->GetNumber());
    const uint64_t hint_len = static_cast<uint64_t>(lin->FindObj(e_H)->GetAt(1)->GetNumber());
    const uint64_t first_end = static_cast<uint64_t>(lin->FindObj(e_E)->GetNumber());
    EXPECT_EQ(hint_pos, off(13));
    EXPECT_EQ(hint_pos + hint_len, off(10));
    EXPECT_EQ(saved.size(), lin->FindObj(e_L)->GetNumber());

    const uint64_t lengths[3] = {first_end - off(10), off(3) - off(1), off(5) - off(3)};
    const uint64_t least = std::min({lengths[0], lengths[1], lengths[2]});
    const uint32_t w_length =
        Width(std::max({lengths[0], lengths[1], lengths[2]}) - least);
    const std::string hints = plx::test::StreamText(impl, 13);
    BitReader page(hints);
    const uint64_t header[13] = {2, hint_pos, 1, least, w_length, 0, 0, 0, w_length, 2, 3, 4, 8};
    const uint32_t widths[13] = {32, 32, 16, 32, 16, 32, 16, 32, 16, 16, 16, 16, 16};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(header[i], page.Get(widths[i])) << "item " << i + 1;
    for (uint64_t objects : {1, 0, 0}) EXPECT_EQ(objects, page.Get(1));
    page.Pad();
    for (uint64_t len : lengths) EXPECT_EQ(len - least, page.Get(w_length));
    page.Pad();
    for (uint64_t refs : {0, 2, 2}) EXPECT_EQ(refs, page.Get(2));
    page.Pad();
    // The image (5, identifier 3) and the font (11, identifier 1) for pages 2 and 3.
    for (uint64_t id : {3, 1, 3, 1}) EXPECT_EQ(id, page.Get(3));
    page.Pad();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, page.Get(4));

    const Obj* hint_dict = impl.GetObj(13);
    const auto shared_at = static_cast<size_t>(hint_dict->FindObj(e_S)->GetNumber());
    EXPECT_FALSE(hint_dict->FindObj(e_O));
    BitReader shared(hints, shared_at);
    const uint64_t groups[4] = {off(11) - off(10), off(12) - off(11), first_end - off(12),
                                off(6) - off(5)};
    const uint64_t least_group = *std::min_element(groups, groups + 4);
    const uint32_t w_group = Width(*std::max_element(groups, groups + 4) - least_group);
    const uint64_t shared_header[7] = {5, off(5) - hint_len, 3, 4, 0, least_group, w_group};
    const uint32_t shared_widths[7] = {32, 32, 32, 32, 16, 32, 16};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shared_header[i], shared.Get(shared_widths[i])) << "item " << i + 1;
    for (uint64_t len : groups) EXPECT_EQ(len - least_group, shared.Get(w_group));
    shared.Pad();
    EXPECT_EQ(0u, shared.Get(4));
}

TEST(LinearizeTest, HeadOfTheFileAndBothCrossReferenceSections) {
    auto doc = OpenLinearized(ThreePages());
    const std::string saved = Save(*doc, kLinearizeTables);
    const std::string head = "%PDF-1.7\r%\xE2\xE3\xCF\xD3\r\n8 0 obj\r<</E ";
    ASSERT_EQ(0u, saved.rfind(head, 0));
    // Keys in order, one space after each key, none before the next; /H spaced inside.
    const size_t dict_end = saved.find(">>\rendobj\r");
    const std::string dict = saved.substr(head.size() - 3, dict_end + 2 - (head.size() - 3));
    const std::string expect_keys[] = {"/E ", "/H [ ", "/L " + std::to_string(saved.size()),
                                       "/Linearized 1/N 3/O 10/T "};
    size_t at = 0;
    for (const std::string& key : expect_keys) {
        const size_t found = dict.find(key, at);
        ASSERT_NE(std::string::npos, found) << key << " in " << dict;
        at = found + key.size();
    }
    // The first version's room is kept with spaces, then the first-page section.
    const size_t xref1 = saved.find("\rxref\r8 6\r") + 1;
    ASSERT_NE(0u, xref1);
    for (size_t i = dict_end + 10; i + 1 < xref1; ++i) ASSERT_EQ(' ', saved[i]) << i;
    const size_t eof1 = saved.find("startxref\r 0\r%%EOF\r", xref1);
    ASSERT_NE(std::string::npos, eof1);
    const size_t catalog = saved.find("9 0 obj\r");
    for (size_t i = eof1 + 19; i < catalog; ++i) ASSERT_EQ('\r', saved[i]) << i;
    // The last startxref leads to the first-page section, whose trailer leads on.
    EXPECT_EQ(xref1, static_cast<size_t>(plx::test::StartXRef(saved)));
    const size_t main_xref = saved.rfind("xref\r0 8\r");
    EXPECT_NE(std::string::npos, saved.find("/Prev " + std::to_string(main_xref), xref1));
    EXPECT_EQ("%%EOF\r", saved.substr(saved.size() - 6));
}

TEST(LinearizeTest, DocumentWithoutPagesFailsClearly) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    const std::string empty = b.Build("/Root 1 0 R");
    auto doc = OpenLinearized(empty);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_RAISES(doc->Save(&bytes, &size, kLinearize, nullptr, "%PDF-1.7"),
                  "!exception_during_lin",
                  "An error occurred during linearization: The document contains no pages.");
    EXPECT_EQ(nullptr, doc->GetLinInfo());
    auto hooked = OpenLinearized(empty);
    EXPECT_RAISES(hooked->LinearizeObjects(true), "false",
                  "An error occurred during linearization: The document contains no pages.");
}

// A page tree whose inner node (4) lists, after its page, a node on the way down to it:
// the root, or itself.
std::string LoopingTree(const char* back) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    b.Add(std::string("<< /Type /Pages /Parent 2 0 R /Kids [5 0 R ") + back +
          "] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 4 0 R /Contents 7 0 R >>");
    b.AddStream("", "BT ET");
    b.AddStream("", "BT ET");
    return b.Build("/Root 1 0 R");
}

// Every save cuts the entry that leads back (the place where a walk from the root meets a
// node first holds), so that readers that walk the whole tree accept the file; both pages
// stay, in their order.
TEST(LinearizeTest, SavesCutTheEntryWhereThePageTreeLoops) {
    const uint32_t saves[] = {0, SDFDoc::e_no_object_streams, kLinearize, kLinearizeTables};
    for (const char* back : {"2 0 R", "4 0 R"}) {
        for (uint32_t flags : saves) {
            SCOPED_TRACE(std::string(back) + ", flags " + std::to_string(flags));
            auto doc = OpenLinearized(LoopingTree(back));
            const std::string saved = Save(*doc, flags);
            EXPECT_EQ("", QpdfComplaints(saved, (flags & SDFDoc::e_linearize) != 0));
            auto reread = OpenLinearized(saved);
            Obj* root = reread->GetTrailer()->FindObj(e_Root)->FindObj(e_Pages);
            Obj* kids = root->FindObj(e_Kids);
            ASSERT_EQ(2u, kids->Size());
            EXPECT_STREQ("Page", kids->GetAt(0)->FindObj(e_Type)->GetName());
            Obj* inner_kids = kids->GetAt(1)->FindObj(e_Kids);
            ASSERT_EQ(1u, inner_kids->Size());
            EXPECT_STREQ("Page", inner_kids->GetAt(0)->FindObj(e_Type)->GetName());
        }
    }
}

// A page whose /Parent leads back to itself, or to a node whose /Parent is the page: the
// tree's entries are moved onto the pages, and the page keeps its own.
TEST(LinearizeTest, APageWhoseParentLeadsBackToItKeepsItsOwnEntries) {
    for (const char* parents : {"/Parent 3 0 R", "/Parent 2 0 R"}) {
        SCOPED_TRACE(parents);
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R /Rotate 90 >>");
        b.Add(std::string("<< /Type /Page ") + parents +
              " /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R "
              ">>");
        b.AddStream("", Content("Own entries"));
        b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        auto doc = OpenLinearized(b.Build("/Root 1 0 R"));
        Indirect* page = doc->GetObj(3);
        doc->LinearizeObjects(false);
        ASSERT_TRUE(page->FindObj(e_MediaBox));
        EXPECT_EQ(400, page->FindObj(e_MediaBox)->GetAt(3)->GetNumber());
        ASSERT_TRUE(page->FindObj(e_Resources));
        EXPECT_TRUE(page->FindObj(e_Resources)->FindObj(e_Font));
        doc->FreeLinearizationData();
    }
}

// Thumbnails that refer back to themselves, and one that brings in more copies of streams
// than the table had spare numbers: the walk ends and every copy is placed.
TEST(LinearizeTest, ThumbnailsThatCycleOrAddManyObjects) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 100] >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Thumb 5 0 R >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Thumb 6 0 R >>");
    b.AddStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Info 7 0 R "
                "/Loop 8 0 R",
                "A");
    std::string profiles;
    for (int i = 0; i < 30; ++i) profiles += std::to_string(9 + i) + " 0 R ";
    b.AddStream("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Profiles [" +
                    profiles + "]",
                "B");
    b.Add("<< /Self 7 0 R /Again [7 0 R] >>");
    b.Add("[8 0 R 8 0 R]");
    for (int i = 0; i < 30; ++i) b.AddStream("/N 1", "profile " + std::to_string(i));
    auto doc = OpenLinearized(b.Build("/Root 1 0 R"));
    const uint32_t table = static_cast<uint32_t>(doc->GetImpl()->GetXRefSize());
    for (uint32_t flags : {kLinearize, kLinearizeTables}) {
        SCOPED_TRACE(flags);
        doc->LinearizeObjects(!(flags & SDFDoc::e_no_object_streams));
        const lindetail::LinInfo* info = doc->GetLinInfo();
        ASSERT_TRUE(info);
        ASSERT_EQ(2u, info->thumb_counts.size());
        EXPECT_LE(1u, info->thumb_counts[0]);
        EXPECT_EQ(31u, info->thumb_counts[1]);
        for (Indirect* thumb : info->thumbs) EXPECT_LT(thumb->GetObjNum(), doc->GetImpl()->GetXRefSize());
        doc->FreeLinearizationData();
        EXPECT_LT(table, doc->GetImpl()->GetXRefSize());
        EXPECT_EQ("", QpdfComplaints(Save(*doc, flags)));
    }
}

// A page longer than 2^25 bytes puts a 26-bit length at a position that is not a byte
// boundary: every bit of it must reach the table.
TEST(LinearizeTest, WideHintValuesAreWrittenWhole) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 100 100] >>");
    for (int i = 0; i < 3; ++i)
        b.Add("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(6 + i) + " 0 R >>");
    b.AddStream("", "0 0 m 1 1 l S");
    b.AddStream("", "0 0 m 2 2 l S");
    b.AddStream("", std::string(34000000, ' '));
    auto doc = OpenLinearized(b.Build("/Root 1 0 R"));
    const std::string saved = Save(*doc, kLinearizeTables);
    auto file = OpenLinearized(saved);
    DocImpl& impl = *file->GetImpl();
    // Pages 2 and 3 are objects 1-3 and 4-6 (page, new /Resources, content), object 7 the
    // page tree.
    const uint64_t page3 = impl.GetObj(7)->GetOffset() - impl.GetObj(4)->GetOffset();
    const uint64_t page2 = impl.GetObj(4)->GetOffset() - impl.GetObj(1)->GetOffset();
    ASSERT_LT(uint64_t(1) << 25, page3 - page2);
    const std::string hints = plx::test::StreamText(impl, impl.GetXRefSize() - 1);
    BitReader page(hints);
    page.Get(64);
    const auto w_objects = static_cast<uint32_t>(page.Get(16));
    const uint64_t least = page.Get(32);
    const auto w_length = static_cast<uint32_t>(page.Get(16));
    EXPECT_EQ(26u, w_length);
    for (uint32_t width : {32, 16, 32, 16, 16, 16, 16, 16}) page.Get(width);
    page.Get(3 * w_objects);
    page.Pad();
    page.Get(w_length);
    EXPECT_EQ(page2 - least, page.Get(w_length));
    EXPECT_EQ(page3 - least, page.Get(w_length));
}

} // namespace
// Pages after the first that reach the same large set of objects keep it once, as a common
// set that their records point at.
TEST(LinearizeTest, PagesSharingALargeSetPointAtOneCommonSet) {
    constexpr int kShared = 1500;
    // Pages 2 to 1 + `sharing` reach the array 3 and its 1,500 dictionaries; the last page
    // reaches none of them.
    for (int sharing : {2, 3}) {
        const int pages = 2 + sharing;
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
        b.Add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
              " /MediaBox [0 0 100 100] >>");
        std::string refs;
        for (int i = 0; i < kShared; ++i) refs += std::to_string(4 + pages + i) + " 0 R ";
        b.Add("[" + refs + "]");
        for (int i = 0; i < pages; ++i)
            b.Add(std::string("<< /Type /Page /Parent 2 0 R") +
                  (i >= 1 && i <= sharing ? " /Extra 3 0 R" : "") + " >>");
        for (int i = 0; i < kShared; ++i) b.Add("<< /V " + std::to_string(i) + " >>");
        const std::string file = b.Build("/Root 1 0 R");
        for (bool object_streams : {false, true}) {
            SCOPED_TRACE(std::to_string(sharing) + (object_streams ? " with" : " without") +
                         " object streams");
            auto doc = OpenLinearized(file);
            doc->LinearizeObjects(object_streams);
            const lindetail::LinInfo* info = doc->GetLinInfo();
            ASSERT_TRUE(info);
            ASSERT_EQ(static_cast<size_t>(pages), info->records.size());
            const std::set<Indirect*>* common = info->records[1].common;
            ASSERT_TRUE(common);
            // Object streams stand for their members once the objects are packed.
            if (!object_streams) {
                EXPECT_EQ(static_cast<size_t>(kShared + 1), common->size());
            }
            for (int i = 1; i <= sharing; ++i) {
                EXPECT_EQ(common, info->records[i].common) << i;
                EXPECT_TRUE(info->records[i].own.empty()) << i;
            }
            EXPECT_EQ(nullptr, info->records.back().common);
            doc->FreeLinearizationData();
            EXPECT_EQ("", QpdfComplaints(Save(*OpenLinearized(file),
                                              object_streams ? kLinearize : kLinearizeTables)));
        }
    }
}

// A signing device that fails with something other than the library's exceptions.
class ForeignFailureHandler : public SignatureHandler {
public:
    explicit ForeignFailureHandler(bool standard) : m_standard(standard) {}
    void Update(const uint8_t*, size_t) override {}
    void Reset() override {}
    void GetSignature(std::vector<uint8_t>&) override {
        if (m_standard) throw std::runtime_error("the device is gone");
        throw 42;
    }

private:
    bool m_standard;
};

TEST(LinearizeTest, ForeignFailureEndsAsAnUnknownErrorWithTheWorkingDataFreed) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("plx-lin-foreign-" + std::to_string(::getpid()) + ".pdf"))
                                 .string();
    for (bool standard : {true, false}) {
        for (bool to_path : {false, true}) {
            SCOPED_TRACE(std::string(standard ? "standard" : "other") +
                         (to_path ? " exception, to a path" : " exception, to a buffer"));
            auto doc = OpenLinearized(ThreePages());
            SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
            tracker.AddHandler(1, std::make_unique<ForeignFailureHandler>(standard));
            tracker.AddSignature(doc->GetObj(12), 1);
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            if (to_path)
                EXPECT_RAISES(doc->Save(UString(path), kLinearize, nullptr, "%PDF-1.7"),
                              "!exception_during_lin",
                              "An unknown error occurred during linearization.");
            else
                EXPECT_RAISES(doc->Save(&bytes, &size, kLinearize, nullptr, "%PDF-1.7"),
                              "!exception_during_lin",
                              "An unknown error occurred during linearization.");
            EXPECT_EQ(nullptr, doc->GetLinInfo());
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST(LinearizeTest, DestinationThatCannotBeWrittenFailsBeforeAnyWork) {
    auto doc = OpenLinearized(ThreePages());
    Indirect* catalog = doc->GetObj(1);
    const std::string dest = "/nonexistent-plx-folder/out.pdf";
    EXPECT_RAISES_IN(doc->Save(UString(dest), kLinearize, nullptr, "%PDF-1.7"), "false",
                     "Access to " + dest + " was denied: No such file or directory",
                     "plx::SDF::SaveLock::SaveLock");
    // Nothing was renumbered.
    EXPECT_EQ(catalog, doc->GetObj(1));
    EXPECT_EQ(nullptr, doc->GetLinInfo());
}

// Two pages; the signature field (5) with its value (6) is a widget of page `signed_page`,
// or of no page and no form for 0 (the value is reached by nothing).
std::string SignedPages(int signed_page) {
    const std::string annots = " /Annots [5 0 R]";
    PdfBuilder b;
    b.Add(std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [") +
          (signed_page ? "5 0 R" : "") + "] >> >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 7 0 R" + (signed_page == 1 ? annots : "") +
          " >>");
    b.Add("<< /Type /Page /Parent 2 0 R /Contents 7 0 R" + (signed_page == 2 ? annots : "") +
          " >>");
    b.Add("<< /Type /Annot /Subtype /Widget /FT /Sig /T (S) /Rect [0 0 0 0] /P " +
          std::to_string(2 + signed_page) + " 0 R /V 6 0 R >>");
    b.Add("<< /Type /Sig /Name (Signer) /Contents <00> >>");
    b.AddStream("", "0 0 m 10 10 l S");
    return b.Build("/Root 1 0 R");
}

// Checks that the one signature of `saved` covers every byte of the file but its value.
void ExpectSignedWhole(const std::string& saved) {
    const size_t c = saved.rfind("/Contents <") + 10;
    ASSERT_NE(std::string::npos, c - 10);
    const size_t l = saved.find('>', c) + 1 - c;
    const size_t range_at = saved.rfind("/ByteRange ") + 11;
    ASSERT_NE(std::string::npos, range_at - 11);
    const std::string expected = "[0 " + std::to_string(c) + " " + std::to_string(c + l) + " " +
                                 std::to_string(saved.size() - (c + l)) + "]";
    EXPECT_EQ(expected, saved.substr(range_at, expected.size()));
    const std::string signed_bytes = saved.substr(0, c) + saved.substr(c + l);
    uint8_t digest[16];
    Crypto::MD5(reinterpret_cast<const uint8_t*>(signed_bytes.data()),
                static_cast<int32_t>(signed_bytes.size()), digest);
    std::string hex = "<";
    for (uint8_t byte : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    EXPECT_EQ(hex, saved.substr(c, hex.size()));
}

TEST(LinearizeTest, SignedDocumentIsSignedOverTheWholeLinearizedFile) {
    // Saved into memory, or into a file that the document then reads from.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("plx-lin-signed-" + std::to_string(::getpid()) + ".pdf"))
                                 .string();
    const auto saved_as = [&path](SDFLinarDoc& doc, uint32_t flags, bool to_path) {
        if (!to_path) return Save(doc, flags);
        doc.Save(UString(path.c_str()), flags, nullptr, "%PDF-1.7");
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int signed_page : {0, 1, 2}) {
        for (uint32_t flags : {kLinearize, kLinearizeTables}) {
            for (int first : {0, 1, 2}) {
                const bool full_save_first = first != 0, to_path = first == 2;
                SCOPED_TRACE(
                    "page " + std::to_string(signed_page) + ", flags " + std::to_string(flags) +
                    (full_save_first ? ", after a full save" : "") + (to_path ? " to a file" : ""));
                auto doc = OpenLinearized(SignedPages(signed_page));
                SigDictTracker& tracker = doc->GetImpl()->GetSigDictTracker();
                tracker.AddHandler(1, std::make_unique<plx::test::DigestHandler>());
                tracker.AddSignature(doc->GetObj(6), 1);
                if (full_save_first) saved_as(*doc, 0, to_path);
                const std::string saved = saved_as(*doc, flags, to_path);
                EXPECT_EQ("", QpdfComplaints(saved));
                ExpectSignedWhole(saved);
                auto reread = OpenLinearized(saved);
                EXPECT_FALSE(reread->GetImpl()->IsRepaired());
            }
        }
    }
    std::filesystem::remove(path);
}

// Outlines whose objects other parts of the file reach too, or that name numbers the file
// does not hold: the outline hint table counts what a reader counts as the outlines'
// objects, and their section holds them all.
TEST(LinearizeTest, OutlineHintTableCountsWhatTheOutlinesReach) {
    struct Case {
        const char* name;
        std::string catalog_extra;      // in the catalog
        std::string first_item;         // entries of the first outline item (7)
        std::string page1, page2;       // entries of pages 1 and 2
        std::vector<std::string> extra; // objects 11 and on ("stream": a stream)
    };
    const std::string link = "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A 12 0 R >>";
    const std::string action = "<< /S /URI /URI (http://example.com) >>";
    const Case cases[] = {
        {"an item names a number the file lacks",
         "",
         "/Next 99 0 R /Dest [3 0 R /Fit]",
         "",
         "",
         {}},
        {"an action of an item and of a link on page 2",
         "",
         "/A 12 0 R",
         "",
         "/Annots [11 0 R]",
         {link, action}},
        {"an action of an item and of a link on page 1",
         "",
         "/A 12 0 R",
         "/Annots [11 0 R]",
         "",
         {link, action}},
        {"an action of an item and of links on pages 2 and 3",
         "",
         "/A 12 0 R",
         "",
         "/Annots [11 0 R 13 0 R]",
         {link, action, link}},
        {"the action the document opens with",
         "/OpenAction 12 0 R",
         "/A 12 0 R",
         "",
         "",
         {"null", action}},
        {"a stream under an item", "", "/SE 11 0 R", "", "", {"stream"}},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"", "/PageMode /UseOutlines"}) {
            PdfBuilder b;
            b.Add("<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R " + c.catalog_extra + " " + mode +
                  " >>");
            b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
            b.Add("<< /Type /Page /Parent 2 0 R /Contents 10 0 R " + c.page1 + " >>");
            b.Add("<< /Type /Page /Parent 2 0 R /Contents 10 0 R " + c.page2 + " >>");
            b.Add("<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>");
            b.Add("<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>");
            b.Add("<< /Title (One) /Parent 6 0 R /Next 8 0 R " + c.first_item + " >>");
            b.Add("<< /Title (Two) /Parent 6 0 R /Prev 7 0 R /Dest [4 0 R /Fit] >>");
            b.Add("null");
            b.AddStream("", "0 0 m 10 10 l S");
            for (const std::string& obj : c.extra) {
                if (obj == "stream")
                    b.AddStream("", "A");
                else
                    b.Add(obj);
            }
            const std::string file = b.Build("/Root 1 0 R");
            for (uint32_t flags : {kLinearize, kLinearizeTables}) {
                SCOPED_TRACE(std::string(c.name) + (*mode ? ", opened with them" : "") +
                             (flags == kLinearize ? ", object streams" : ", tables"));
                auto doc = OpenLinearized(file);
                const std::string saved = Save(*doc, flags);
                EXPECT_EQ("", QpdfComplaints(saved));
                EXPECT_FALSE(OpenLinearized(saved)->GetImpl()->IsRepaired());
            }
        }
    }
}

// An input whose views fail, once armed, with `failure`: reading a stream's data fails.
class FailingViews : public plx::Filters::MemoryFilter {
public:
    FailingViews(const std::string& bytes, const bool& armed, bool foreign)
        : MemoryFilter(bytes.size(), true), m_armed(armed), m_foreign(foreign) {
        std::memcpy(GetBuffer(), bytes.data(), bytes.size());
    }
    std::unique_ptr<Filter> CreateInputIterator() override {
        if (m_armed && m_foreign) throw std::runtime_error("the disk is gone");
        if (m_armed) PLX_RAISE("The disk is gone");
        return MemoryFilter::CreateInputIterator();
    }

private:
    const bool& m_armed;
    bool m_foreign;
};

// The ordering as the body writer's hook: a failure once the working data exists (here
// while page 1's thumbnail is copied, which reads its colour profile) frees that data and
// is reported as a linearization error, an exception foreign to the library as an unknown
// one.
TEST(LinearizeTest, HookReportsFailuresAndFreesTheWorkingData) {
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign exception" : "library exception");
        bool armed = false;
        SDFLinarDoc doc(std::make_unique<FailingViews>(Navigation(), armed, foreign));
        armed = true;
        EXPECT_RAISES_IN(doc.LinearizeObjects(true), "false",
                         foreign ? "An unknown error occurred during linearization."
                                 : "An error occurred during linearization: The disk is gone",
                         "plx::SDF::SDFLinarDoc::LinO");
        EXPECT_EQ(nullptr, doc.GetLinInfo());
    }
}

} // namespace plx::SDF

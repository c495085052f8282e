/*
 * Checks the resource document that ships with the library, both its content and the lookups that
 * Resource offers on it. The trailer leads to two dictionaries, one with the standard fonts and
 * one with the CMaps, and the tests walk both down to the stored bytes. Stored data is compared
 * with independent sources where there are any: the width tables, the CMap files installed on the
 * machine and the library's own CMap reader. The rest covers the document's life, as some lookups
 * open it when it is closed and others do not.
 */
#include "PDF/Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Filters/Filter.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Font/CMapTable.h"
#include "PDF/Font/GlyphWidthTable.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/DecodeAll.h"
#include "Support/Files.h"
#include "Support/Raises.h"

namespace plx::PDF {
namespace {

namespace fs = std::filesystem;

// The font dictionary must have exactly as many entries as this list, so a font added to one has
// to be added to the other.
const char* const kFontNames[] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Symbol",      "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
    "Times-Roman", "ZapfDingbats"};

// Where the build took the CMaps from.
std::string ReadSystemCMap(const std::string& name) {
    // The empty collection name stands for the cMap folder itself, and the first folder that has
    // the file wins. The result is empty when the machine doesn't have the file, and the caller
    // then skips its comparison.
    for (const char* collection : {"", "Adobe-CNS1", "Adobe-GB1", "Adobe-Japan1", "Adobe-Korea1"}) {
        const fs::path path = fs::path("/usr/share/poppler/cMap") / collection / name;
        if (fs::is_regular_file(path)) return plx::test::ReadFile(path);
    }
    return {};
}

// Reads four bytes with the lowest first: 00 00 00 01 gives 1 << 24. The caller must make sure
// that four bytes are there from the given position. The top byte is widened to unsigned before
// the shift, as a value of 0x80 or more would otherwise run into the sign bit of an int.
uint32_t ReadLE32(const test::Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Needs the document to be open: after Resource::Terminate, GetDoc returns null and there is no
// trailer to ask.
SDF::Obj* TrailerDict(SDF::PredefinedName key) {
    return Resource::GetDoc()->GetTrailer()->FindObj(SDF::Name(key));
}

// Every stream is stored raw-LZMA with the library's private filter.
void ExpectStoredAsPrivateLzma(const SDF::Obj& stream) {
    SDF::Obj* filter = stream.FindObj(SDF::Name("Filter"));
    ASSERT_NE(nullptr, filter);
    EXPECT_STREQ("_plxLZMA", filter->GetName());
    // Takes the bytes as stored, before any filter is undone, since the check is about the storage
    // form.
    auto raw = stream.GetRawStream(false);
    const test::Bytes head = test::ReadToEnd(*raw);
    ASSERT_GE(head.size(), 5u);
    // Raw LZMA data carries no file header, so the decoder's settings come first: one properties
    // byte, then the dictionary size as four bytes, lowest first. The size here is 1 << 24, or 16
    // MiB.
    EXPECT_EQ(0x5D, head[0]);
    EXPECT_EQ(1u << 24, ReadLE32(head, 1));
}

// Starts only the resource part and not the whole library, so a test that needs more, such as the
// font widths, has to set that up itself.
class ResourceDocTest : public ::testing::Test {
protected:
    void SetUp() override { Resource::Init(); }
    void TearDown() override { Resource::Terminate(); }
};

// A second Init must return the document already open, as callers may hold pointers into it. After
// a Terminate only its presence is checked, because a new document may or may not get the old
// address.
TEST_F(ResourceDocTest, InitOpensTheDocumentOnceAndTerminateClosesIt) {
    SDF::SDFDoc* doc = Resource::GetDoc();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ("%RES-1.0", doc->GetImpl()->GetHeader());
    Resource::Init();
    EXPECT_EQ(doc, Resource::GetDoc());

    Resource::Terminate();
    EXPECT_EQ(nullptr, Resource::GetDoc());
    Resource::Init();
    EXPECT_NE(nullptr, Resource::GetDoc());
}

TEST_F(ResourceDocTest, EveryStandardFontHasItsDictionaryDescriptorAndProgram) {
    SDF::Obj* fonts = TrailerDict(SDF::e_F);
    ASSERT_NE(nullptr, fonts);
    EXPECT_EQ(std::size(kFontNames), fonts->Size());
    for (const char* name : kFontNames) {
        SCOPED_TRACE(name);
        // Goes through the public lookup instead of the dictionary above, so each name is also
        // checked as a key that FindBase14FontDict accepts.
        SDF::Obj* font = Resource::FindBase14FontDict(SDF::Name(name));
        ASSERT_NE(nullptr, font);
        EXPECT_STREQ("Font", font->FindObj(SDF::Name("Type"))->GetName());
        EXPECT_STREQ("Type1", font->FindObj(SDF::Name("Subtype"))->GetName());
        EXPECT_STREQ(name, font->FindObj(SDF::Name("BaseFont"))->GetName());
        EXPECT_EQ(0, font->FindObj(SDF::Name("FirstChar"))->GetNumber());
        EXPECT_EQ(255, font->FindObj(SDF::Name("LastChar"))->GetNumber());
        // No Encoding entry means that the encoding built into the font program applies. Widths
        // must then cover each code from FirstChar to LastChar, 255 - 0 + 1 = 256 entries.
        EXPECT_EQ(nullptr, font->FindObj(SDF::Name("Encoding")));
        ASSERT_EQ(256u, font->FindObj(SDF::Name("Widths"))->Size());

        SDF::Obj* descriptor = font->FindObj(SDF::Name("FontDescriptor"));
        ASSERT_NE(nullptr, descriptor);
        EXPECT_STREQ(name, descriptor->FindObj(SDF::Name("FontName"))->GetName());
        for (const char* key : {"Flags", "FontBBox", "ItalicAngle", "Ascent", "Descent",
                                "CapHeight", "StemV", "AvgWidth", "MaxWidth"}) {
            EXPECT_NE(nullptr, descriptor->FindObj(SDF::Name(key))) << key;
        }

        SDF::Obj* program = descriptor->FindObj(SDF::Name("FontFile"));
        ASSERT_NE(nullptr, program);
        ASSERT_TRUE(program->IsStream());
        ExpectStoredAsPrivateLzma(*program);
        // Length3 is 0 although the program does have a trailer segment, so the other two lengths
        // are the ones to find segments by.
        EXPECT_EQ(0, program->FindObj(SDF::Name("Length3"))->GetNumber());
        const auto length1 =
            static_cast<uint32_t>(program->FindObj(SDF::Name("Length1"))->GetNumber());
        const auto length2 =
            static_cast<uint32_t>(program->FindObj(SDF::Name("Length2"))->GetNumber());

        // PFB: a clear-text segment, the encrypted segment, the trailer, the end mark.
        auto decoded = program->GetDecodedStream();
        const test::Bytes pfb = test::ReadToEnd(*decoded);
        // Each of the three segments starts with six bytes: 0x80, a type and a four-byte length.
        // The end mark has only two. Passing this check keeps the reads below inside the buffer.
        ASSERT_GT(pfb.size(), 6 + length1 + 6 + length2 + 6 + 2);
        EXPECT_EQ(0x80, pfb[0]);
        EXPECT_EQ(1, pfb[1]);
        EXPECT_EQ(length1, ReadLE32(pfb, 2));
        const std::string clear(pfb.begin() + 6, pfb.begin() + 6 + length1);
        // Position 0 means that the text starts with the marker; "eexec" is the PostScript
        // operator that announces the encrypted part.
        EXPECT_EQ(0u, clear.find("%!PS-AdobeFont-1."));
        EXPECT_NE(std::string::npos, clear.find("eexec"));
        // The second header follows the first header and its text directly: with a Length1 of 1000
        // it starts at byte 1006.
        const size_t second = 6 + length1;
        EXPECT_EQ(0x80, pfb[second]);
        EXPECT_EQ(2, pfb[second + 1]);
        EXPECT_EQ(length2, ReadLE32(pfb, second + 2));
        EXPECT_EQ(0x80, pfb[pfb.size() - 2]);
        EXPECT_EQ(3, pfb[pfb.size() - 1]);
    }
}

// The widths are those of the glyphs the font's own encoding puts at each code, as the
// library's standard-font width tables know them.
TEST_F(ResourceDocTest, FontWidthsFollowTheBuiltInEncodings) {
    // The width tables are not part of what the fixture starts. They are made here and released at
    // the end of the test, and record.widths may be used only in between.
    Fnt::InitStandardFontWidths();
    for (int code = 0; code < 14; ++code) {
        const Fnt::Base14Font& record = Fnt::GetBase14Font(code);
        SCOPED_TRACE(record.name);
        SDF::Obj* font = Resource::FindBase14FontDict(SDF::Name(record.name));
        ASSERT_NE(nullptr, font);
        SDF::Obj* widths = font->FindObj(SDF::Name("Widths"));
        int compared = 0;
        for (int c = 0; c < 256; ++c) {
            // The encoding gives the glyph name for each code, or null where the code has none.
            // Codes without a glyph, and glyphs the width table doesn't know, are left out of the
            // comparison.
            const char* glyph = (*record.encoding)[c];
            uint16_t expected = 0;
            if (glyph && record.widths->GetWidth(glyph, expected)) {
                EXPECT_EQ(expected, widths->GetAt(c)->GetNumber()) << c << " " << glyph;
                ++compared;
            }
        }
        // Without this floor, a font whose names all failed to match would pass without a single
        // comparison.
        EXPECT_GT(compared, 140);
    }
    Fnt::ReleaseStandardFontWidths();
}

TEST_F(ResourceDocTest, EveryCMapIsStoredWholeAndDecodes) {
    SDF::Obj* cmaps = TrailerDict(SDF::e_C);
    ASSERT_NE(nullptr, cmaps);
    // A fixed count shows a lost or added CMap, which the loop below could not notice because it
    // visits only what is there.
    EXPECT_EQ(121u, cmaps->Size());
    for (SDF::DictIterator it = cmaps->DictBegin(); !it.IsEnd(); ++it) {
        const std::string name = it.Key()->GetName();
        SCOPED_TRACE(name);
        ASSERT_TRUE(it.Value()->IsStream());
        ExpectStoredAsPrivateLzma(*it.Value());
        auto program = Resource::GetCMapProgram(*it.Key());
        ASSERT_NE(nullptr, program);
        const test::Bytes bytes = test::ReadToEnd(*program);
        const std::string text(test::AsText(bytes));
        // One published file (Adobe-CNS1-ETen-B5) calls itself by another name inside.
        EXPECT_NE(std::string::npos, text.find("/CMapName /"));
        EXPECT_NE(std::string::npos, text.find("endcmap"));
        const std::string source = ReadSystemCMap(name);
        // The comparison with the published file, byte for byte, takes place only on a machine
        // that has it; elsewhere the two marker checks have to do.
        if (!source.empty()) {
            EXPECT_EQ(source, text);
        }
    }
}

// The tables the build compiled must be what the library's reader makes of each program:
// the same entries in the same order over the same units, the same parent and writing mode.
TEST_F(ResourceDocTest, EveryCompiledCMapIsWhatItsProgramReadsAs) {
    SDF::Obj* cmaps = TrailerDict(SDF::e_C);
    ASSERT_NE(nullptr, cmaps);
    for (SDF::DictIterator it = cmaps->DictBegin(); !it.IsEnd(); ++it) {
        const std::string name = it.Key()->GetName();
        SCOPED_TRACE(name);
        const std::unique_ptr<Fnt::CMapStm> compiled = Resource::GetCMap(*it.Key());
        ASSERT_NE(nullptr, compiled);
        auto program = Resource::GetCMapProgram(*it.Key());
        ASSERT_NE(nullptr, program);
        // Reads the stored program text at run time under the same name, which gives an
        // independent second copy to hold against the compiled one.
        const Fnt::CMapStm parsed(name.c_str(), *program);
        EXPECT_TRUE(parsed.GetTable() == compiled->GetTable());
        EXPECT_EQ(parsed.IsHorizontalMode(), compiled->IsHorizontalMode());
        // Makes sure that both have a parent or both have none, so that testing one of them is
        // enough before both are followed.
        ASSERT_EQ(parsed.GetParent() != nullptr, compiled->GetParent() != nullptr);
        if (parsed.GetParent()) {
            EXPECT_STREQ(parsed.GetParent()->GetName(), compiled->GetParent()->GetName());
        }
    }
}

// The vertical CMap builds on its horizontal partner, which GetCMap has to load along with it. The
// object belongs to the caller, so the test may still hold it while the document closes.
TEST_F(ResourceDocTest, CMapsComeWithTheirParentAndNoneAfterTerminate) {
    const std::unique_ptr<Fnt::CMapStm> cmap = Resource::GetCMap(SDF::Name("UniJIS-UCS2-V"));
    ASSERT_NE(nullptr, cmap);
    EXPECT_FALSE(cmap->IsHorizontalMode());
    ASSERT_NE(nullptr, cmap->GetParent());
    EXPECT_STREQ("UniJIS-UCS2-H", cmap->GetParent()->GetName());
    Resource::Terminate();
    // GetCMap returns null on a closed document and, as the next check shows, doesn't open it
    // again.
    EXPECT_EQ(nullptr, Resource::GetCMap(SDF::Name("UniJIS-UCS2-H")));
    EXPECT_EQ(nullptr, Resource::GetDoc());
}

TEST_F(ResourceDocTest, IsRecognizedCMapAnswersForThePredefinedNamesOnly) {
    struct Case {
        const char* name;
        bool expected;
    };
    // Names must match exactly, including case. "F" is the trailer's key for the fonts and
    // "Helvetica" a name among them, so neither may be taken for a CMap just because the resource
    // document knows it.
    const Case cases[] = {
        {"Identity-H", true},
        {"Identity-V", true},
        {"H", true},
        {"V", true},
        {"UniJIS-UCS2-H", true},
        {"83pv-RKSJ-H", true},
        {"UniKS-UTF16-V", true},
        {"identity-h", false},
        {"Identity-UTF16-H", false},
        {"UniJIS-UTF32-H", false},
        {"", false},
        {"F", false},
        {"Helvetica", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Resource::IsRecognizedCMap(c.name));
    }
}

// GetCMapProgram gives null on a closed document and leaves it closed, while IsRecognizedCMap and
// FindBase14FontDict open it themselves. The Terminate between those two makes sure that each
// starts from a closed document.
TEST_F(ResourceDocTest, LookupsOpenAClosedDocumentButCMapProgramsDoNot) {
    Resource::Terminate();
    EXPECT_EQ(nullptr, Resource::GetCMapProgram(SDF::Name("Identity-H")));
    EXPECT_EQ(nullptr, Resource::GetDoc());

    EXPECT_TRUE(Resource::IsRecognizedCMap("Identity-H"));
    EXPECT_NE(nullptr, Resource::GetDoc());
    Resource::Terminate();

    EXPECT_NE(nullptr, Resource::FindBase14FontDict(SDF::Name("Helvetica")));
    EXPECT_NE(nullptr, Resource::GetDoc());
}

// The two lookups report an unknown name differently: the font lookup returns null, but the
// program lookup raises. The fixture has opened the document here; on a closed one the program
// lookup would return null instead.
TEST_F(ResourceDocTest, UnknownNamesFindNothingOrRaiseTheStrictLookupError) {
    EXPECT_EQ(nullptr, Resource::FindBase14FontDict(SDF::Name("Arial")));
    EXPECT_RAISES(Resource::GetCMapProgram(SDF::Name("No-Such-CMap")), "false",
                  "The dictionary does not contain required key: No-Such-CMap");
}

} // namespace
} // namespace plx::PDF

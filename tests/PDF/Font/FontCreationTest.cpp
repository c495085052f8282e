// Fonts created in a document: the standard fonts, and composite fonts drawn by a system
// font (found by a locator over the fixture fonts, whose Arial is Glyph Test Sans),
// recorded in the catalog's private registry.
#include <gtest/gtest.h>

#include <string>

#include "Common/UString.h"
#include "FontSupport/SystemFontFixture.h"
#include "FontSupport/SystemFontLocator.h"
#include "PDF/Font.h"
#include "PDF/Font/CreatedFontRegistry.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF {
namespace {

using test::MemoryDoc;

// The smallest document that can register fonts: the catalog is object 1, and the registry hangs
// from it.
MemoryDoc CatalogDoc() {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    return MemoryDoc(b.Build("/Root 1 0 R"));
}

// Gives an empty string if the key is missing or its value is not a name, so a wrong dictionary
// shows up as a failed comparison and not as an exception.
std::string NameOf(const SDF::Obj* dict, SDF::PredefinedName key) {
    const SDF::Obj* value = dict->FindObj(SDF::Name(key));
    return value && value->IsName() ? value->GetName() : "";
}

// The private font table of the catalog, or null.
SDF::Obj* FontTable(SDF::SDFDoc& doc) {
    // The table sits two levels down, in the private dictionary's "Font" entry. Either level may
    // be absent before the first lookup or creation.
    SDF::Obj* priv = doc.GetImpl()->GetRoot()->FindObj(SDF::Name(Fnt::kPrivateDataKey));
    return priv ? priv->FindObj(SDF::Name("Font")) : nullptr;
}

using FontCreationTest = test::FixtureFontTest;

TEST_F(FontCreationTest, StandardFontsGetANewWinAnsiDictionaryEachTime) {
    MemoryDoc doc = CatalogDoc();
    struct Case {
        Font::Base14Type type;
        const char* base_font;
    };
    for (const Case& c : {Case{Font::e_helvetica, "Helvetica"}, Case{Font::e_symbol, "Symbol"},
                          Case{Font::e_zapf_dingbats, "ZapfDingbats"}}) {
        SCOPED_TRACE(c.base_font);
        Font font = Font::Create(doc.Doc(), c.type);
        SDF::Obj* dict = font.GetImpl()->GetSDFObj();
        EXPECT_TRUE(dict->IsIndirect());
        EXPECT_EQ("Type1", NameOf(dict, SDF::e_Subtype));
        EXPECT_EQ(c.base_font, NameOf(dict, SDF::e_BaseFont));
        EXPECT_EQ("WinAnsiEncoding", NameOf(dict, SDF::e_Encoding));
        EXPECT_EQ(Font::e_Type1, font.GetType());
        // A second font of the same kind is a dictionary of its own.
        Font again = Font::Create(doc.Doc(), c.type);
        EXPECT_NE(dict, again.GetImpl()->GetSDFObj());
        // Handles made from the dictionary share the created implementation.
        EXPECT_EQ(font.GetImpl(), Font(dict).GetImpl());
    }
    EXPECT_EQ(556, Font::Create(doc.Doc(), Font::e_helvetica).GetWidth('a'));
}

TEST_F(FontCreationTest, CodesOutsideTheStandardFontsRaise) {
    MemoryDoc doc = CatalogDoc();
    // Both the null type and a value below the enumeration must be refused.
    EXPECT_RAISES(Font::Create(doc.Doc(), Font::e_null), "false", "Not a base14 font");
    EXPECT_RAISES(Font::Create(doc.Doc(), static_cast<Font::Base14Type>(-1)), "false",
                  "Not a base14 font");
}

TEST_F(FontCreationTest, ByNameMakesARegisteredNonEmbeddedCompositeFont) {
    MemoryDoc doc = CatalogDoc();
    // The comma style of the name is normalised to a hyphen, and "Arial-Bold" is then used for the
    // font, its descriptor and the registry key.
    Font font = Font::CreateByName(doc.Doc(), "Arial,Bold");
    SDF::Obj* type0 = font.GetImpl()->GetSDFObj();
    EXPECT_EQ(Font::e_Type0, font.GetType());
    EXPECT_EQ("Arial-Bold", NameOf(type0, SDF::e_BaseFont));
    EXPECT_EQ("Identity-H", NameOf(type0, SDF::e_Encoding));
    EXPECT_EQ("Identity-H", NameOf(type0, SDF::e_ToUnicode));
    EXPECT_FALSE(font.IsEmbedded());

    // The Type0 font has a single descendant, which carries the character set and the descriptor.
    // Without a sample text the set is 1, the number that ends the registry key "Arial-Bold_1".
    SDF::Obj* cid_font = type0->FindObj(SDF::Name(SDF::e_DescendantFonts))->GetAt(0);
    EXPECT_EQ("CIDFontType0", NameOf(cid_font, SDF::e_Subtype));
    EXPECT_EQ(1, cid_font->FindObj(SDF::Name(SDF::e__CharSet))->GetNumber());
    SDF::Obj* descriptor = cid_font->FindObj(SDF::Name(SDF::e_FontDescriptor));
    EXPECT_EQ("Arial-Bold", NameOf(descriptor, SDF::e_FontName));
    // The substitute's metrics fill the descriptor.
    EXPECT_NE(nullptr, descriptor->FindObj(SDF::Name(SDF::e_Ascent)));
    EXPECT_EQ(font.GetDescriptor(), descriptor);

    SDF::Obj* table = FontTable(doc.Doc());
    ASSERT_NE(nullptr, table);
    // Object numbers are compared because the registry must refer to the same indirect object, not
    // hold a copy of the font.
    EXPECT_EQ(type0->GetObjNum(), table->FindObj(SDF::Name("Arial-Bold_1"))->GetObjNum());
    // The same name and character set give the registered font.
    EXPECT_EQ(type0, Font::CreateByName(doc.Doc(), "Arial,Bold").GetImpl()->GetSDFObj());
}

TEST_F(FontCreationTest, ATextOfAnotherCharacterSetMakesAnotherFont) {
    MemoryDoc doc = CatalogDoc();
    Font latin = Font::CreateByName(doc.Doc(), "Arial");
    // Cyrillic letters select character set 204, the Windows number for Russian, so the key is
    // "Arial_204" and the font made without a text stays registered beside it.
    const UString russian(u"\u041F\u0440\u0438\u0432\u0435\u0442");
    Font cyrillic = Font::CreateByName(doc.Doc(), "Arial", &russian);
    EXPECT_NE(latin.GetImpl()->GetSDFObj(), cyrillic.GetImpl()->GetSDFObj());
    SDF::Obj* table = FontTable(doc.Doc());
    EXPECT_NE(nullptr, table->FindObj(SDF::Name("Arial_1")));
    EXPECT_NE(nullptr, table->FindObj(SDF::Name("Arial_204")));
}

TEST_F(FontCreationTest, ARegisteredFontOfAnotherCharacterSetIsReplaced) {
    MemoryDoc doc = CatalogDoc();
    Font first = Font::CreateByName(doc.Doc(), "Arial");
    SDF::Obj* old = first.GetImpl()->GetSDFObj();
    // Changes the set recorded in the font while its key still ends in _1. A registered font is
    // reused only if its own record agrees, so the next call makes a new font and puts it under
    // the same key.
    old->FindObj(SDF::Name(SDF::e_DescendantFonts))->GetAt(0)->PutNumber(SDF::e__CharSet, 0);
    Font second = Font::CreateByName(doc.Doc(), "Arial");
    EXPECT_NE(old, second.GetImpl()->GetSDFObj());
    EXPECT_EQ(second.GetImpl()->GetSDFObj()->GetObjNum(),
              FontTable(doc.Doc())->FindObj(SDF::Name("Arial_1"))->GetObjNum());
}

TEST_F(FontCreationTest, LikeTakesTheFamilyBoldnessAndSlantOfAnotherFont) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // The subset prefix is dropped and the name gives just Italic. Boldness is marked in the
    // descriptor: 262240 is 262144 (ForceBold) + 64 (Italic) + 32 (Nonsymbolic). Together they
    // give "Arial-BoldItalic".
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,Italic /FontDescriptor 3 0 R "
          "/FirstChar 32 /LastChar 32 /Widths [250] >>");
    b.Add("<< /Type /FontDescriptor /FontName /Arial /Flags 262240 /FontBBox [0 0 1000 1000] "
          "/ItalicAngle -12 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    MemoryDoc doc(b.Build("/Root 1 0 R"));
    Font like = Font::CreateLike(doc.Doc(), Font(doc.Obj(2)));
    EXPECT_EQ("Arial-BoldItalic", like.GetName());
    EXPECT_NE(nullptr, FontTable(doc.Doc())->FindObj(SDF::Name("Arial-BoldItalic_1")));
}

TEST_F(FontCreationTest, TheWorkerReportsTheNormalisedNameAndStyle) {
    MemoryDoc doc = CatalogDoc();
    // The name is both input and output. The subset prefix and the trailing MT disappear from it,
    // while style receives the suffix as it was written, "BoldMT", and the two flags are set from
    // it.
    std::string name = "ABCDEF+TimesNewRomanPS-BoldMT";
    std::string style;
    bool bold = false;
    bool italic = false;
    Font::CreateNonEmbeddedCIDFont(doc.Doc(), name, style, bold, italic, nullptr);
    EXPECT_EQ("TimesNewRomanPS-Bold", name);
    EXPECT_EQ("BoldMT", style);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
}

TEST_F(FontCreationTest, ALookupLeavesEmptyPrivateDictionariesAndNeedsACatalog) {
    MemoryDoc doc = CatalogDoc();
    // Even a lookup that finds nothing creates the private dictionary and its font table, so it
    // changes the document.
    EXPECT_EQ(nullptr, Fnt::FindCreatedFont(doc.Doc(), "Nothing_1"));
    SDF::Obj* table = FontTable(doc.Doc());
    ASSERT_NE(nullptr, table);
    EXPECT_TRUE(table->IsDict());
    EXPECT_EQ(0u, table->Size());

    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // The trailer has no /Root here, so the catalog object exists but cannot be reached, and there
    // is nowhere to put the registry.
    MemoryDoc rootless(b.Build(""));
    EXPECT_RAISES_MSG(Font::CreateByName(rootless.Doc(), "Arial"), "Doc root not found");
}

TEST_F(FontCreationTest, CreatedFontsMeasureMissingWidthsOnceAndRecordThem) {
    MemoryDoc doc = CatalogDoc();
    Font font = Font::CreateByName(doc.Doc(), "Arial");
    // Widths are recorded in the descendant CID font, not in the Type0 font that is being asked.
    SDF::Obj* cid_font = font.GetDescendant().GetImpl()->GetSDFObj();
    // Glyph Test Sans draws "A" 1200 units wide on its 2048-unit em.
    EXPECT_EQ(585, font.GetWidth('A'));
    // 1200 * 1000 / 2048 is 585.9, truncated to 585. The second call must find the recorded width;
    // if it added another entry, /W would have more than the two elements expected below.
    EXPECT_EQ(585, font.GetWidth('A'));
    const SDF::Obj* w = cid_font->FindObj(SDF::Name(SDF::e_W));
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(2u, w->Size());
    // /W now reads [65 [585]]: under Identity-H the code of "A" is also its CID, and the width
    // stands in a list of one.
    EXPECT_EQ('A', w->GetAt(0)->GetNumber());
    EXPECT_EQ(585, w->GetAt(1)->GetAt(0)->GetNumber());
    EXPECT_EQ(585, font.GetMaxWidth());
    double vx = 0;
    double vy = 0;
    font.GetVerticalAdvance('A', vx, vy);
    // No vertical metrics are given, so vx is half the measured width, 585 / 2 truncated to 292.
    // This shows that the recorded width is used here too.
    EXPECT_EQ(292, vx);

    // Fonts the library did not make keep their default width.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // This font has no recorded character set, and its width for "A" is the /DW value of 700.
    // Asking for it must not write a /W array into a dictionary that came with the document.
    b.Add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /X /DW 700 /CIDSystemInfo "
          "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
          "<< /Type /FontDescriptor /FontName /X /Flags 4 >> >>");
    MemoryDoc plain(b.Build("/Root 1 0 R"));
    Font cid(plain.Obj(2));
    EXPECT_EQ(700, cid.GetWidth('A'));
    EXPECT_EQ(nullptr, plain.Obj(2)->FindObj(SDF::Name(SDF::e_W)));
}

} // namespace
} // namespace plx::PDF

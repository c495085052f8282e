// Builds a font from arbitrary bytes and asks it everything a reader of page text asks:
// the glyph, width, Unicode and outline of every one-byte code, the program's character
// codes, metrics and names.
//
// The first byte chooses what the rest is:
//   0-5  a font program, embedded as a Type 1 (/FontFile), Type 1C (/FontFile3), multiple
//        master, TrueType (/FontFile2), OpenType (/FontFile3) or unknown-subtype font;
//        the second byte chooses the descriptor flags and the encoding entry.
//   6    a font dictionary in PDF syntax (any kind, Type 3 included), made an object of
//        the document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/Parser.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

struct ProgramKind {
    const char* subtype;         // of the font
    const char* key;             // of the descriptor
    const char* program_subtype; // of a /FontFile3, or null
};

constexpr ProgramKind kKinds[] = {
    {"Type1", "FontFile", nullptr},        {"Type1", "FontFile3", "Type1C"},
    {"MMType1", "FontFile", nullptr},      {"TrueType", "FontFile2", nullptr},
    {"TrueType", "FontFile3", "OpenType"}, {"Unknown", "FontFile3", "OpenType"},
};
constexpr uint8_t kDictionaryMode = 6;

// Encodings chosen by the low bits of the second byte; bit 2 sets the symbolic flag.
constexpr const char* kEncodings[] = {nullptr, "WinAnsiEncoding", "MacRomanEncoding", "diff"};

// Keeps the optimiser from dropping the answers.
volatile double g_sink;

// Runs one query; a failure of one query ends nothing but that query.
template <typename F> void Ask(F&& query) {
    try {
        query();
    } catch (const plx::Common::Exception&) {
    }
}

void Exercise(plx::SDF::Obj* font_dict) {
    plx::PDF::Font font(font_dict);
    double sum = 0;
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    char16_t unicode[8];
    for (uint32_t code = 0; code < 256; ++code) {
        Ask([&] { sum += font.GetWidth(code); });
        Ask([&] {
            uint32_t count = 0;
            font.MapToUnicode(code, unicode, code % 3 + 1, count);
            sum += count;
        });
        Ask([&] {
            uint32_t gid = 0;
            font.GetGlyphIndex(code, gid);
            sum += gid + font.GetBuiltInWidth(code);
        });
        Ask([&] {
            font.GetGlyphPath(code, ops, pts, code % 2 == 0);
            sum += static_cast<double>(ops.size() + pts.size());
        });
        Ask([&] { sum += font.GetType3GlyphStream(code) != nullptr; });
    }
    Ask([&] {
        int steps = 0;
        for (auto it = font.CharCodeBegin(); it != font.CharCodeEnd() && steps < 512; ++it) {
            sum += *it;
            ++steps;
        }
    });
    Ask([&] {
        for (uint32_t gid = 0; gid < 16; ++gid) sum += font.GetGIDHorzAdvance(gid);
    });
    Ask([&] { sum += font.GetGIDVertAdvance(1) + font.GetGIDDescender(1); });
    Ask([&] { sum += font.GetAscent() + font.GetDescent() + font.GetBBox().x2; });
    Ask([&] { sum += font.GetUnitsPerEm(); });
    Ask([&] { sum += font.GetName().size() + font.GetFamilyName().size(); });
    Ask([&] { sum += font.GetType3FontMatrix().m_a + font.GetMaxWidth(); });
    g_sink = sum;
}

plx::SDF::Obj* EmbeddedFont(plx::SDF::SDFDoc& doc, const uint8_t* data, size_t size) {
    const ProgramKind& kind = kKinds[data[0]];
    const uint8_t options = data[1];
    plx::SDF::DocBase& base = *doc.GetImpl();
    plx::SDF::Indirect* program =
        plx::SDF::FileStream::CreateIndirect(base, data + 2, size - 2, nullptr);
    if (kind.program_subtype) program->PutName(plx::SDF::e_Subtype, kind.program_subtype);
    program->PutNumber(plx::SDF::e_Length1, static_cast<double>(size - 2));
    plx::SDF::Indirect* descriptor = doc.CreateIndirectDict();
    descriptor->PutName(plx::SDF::e_Type, plx::SDF::e_FontDescriptor);
    descriptor->PutNumber(plx::SDF::e_Flags, (options & 4) ? 4 : 32);
    descriptor->Put(plx::SDF::Name(kind.key), program);
    plx::SDF::Indirect* font = doc.CreateIndirectDict();
    font->PutName(plx::SDF::e_Type, plx::SDF::e_Font);
    font->PutName(plx::SDF::e_Subtype, kind.subtype);
    font->PutName(plx::SDF::e_BaseFont, "Fuzz");
    font->Put(plx::SDF::e_FontDescriptor, descriptor);
    font->PutNumber(plx::SDF::e_FirstChar, 32);
    plx::SDF::Obj* widths = font->PutArray(plx::SDF::e_Widths);
    for (int i = 0; i < 8; ++i) widths->PushBackNumber(500 + i);
    const char* encoding = kEncodings[options & 3];
    if (encoding && std::string(encoding) == "diff") {
        plx::SDF::Obj* dict = font->PutDict(plx::SDF::e_Encoding);
        plx::SDF::Obj* differences = dict->PutArray(plx::SDF::e_Differences);
        differences->PushBackNumber(65);
        for (const char* name : {"B", "uni20AC", "f_i", "g3", "u1F600", "C41"}) {
            differences->PushBackName(name);
        }
    } else if (encoding) {
        font->PutName(plx::SDF::e_Encoding, encoding);
    }
    return font;
}

plx::SDF::Obj* DictionaryFont(plx::SDF::SDFDoc& doc, const uint8_t* data, size_t size) {
    plx::Filters::ExtBufInputFilter input(data + 1, size - 1);
    plx::SDF::Parser parser(doc.GetImpl(), &input);
    if (!parser.GetObj()) return nullptr;
    std::vector<plx::SDF::Obj*>& stack = parser.GetOperandStack();
    plx::SDF::Obj* obj = stack.back();
    if (!obj->IsDict()) return nullptr; // the parser deletes what is left on its stack
    stack.pop_back();
    return doc.GetImpl()->AddObj(obj);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::StartLibraryOnce();
    try {
        plx::SDF::SDFDoc doc;
        plx::SDF::Obj* font = nullptr;
        if (data[0] < std::size(kKinds)) {
            font = EmbeddedFont(doc, data, size);
        } else if (data[0] == kDictionaryMode) {
            font = DictionaryFont(doc, data, size);
        }
        if (font) Exercise(font);
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}

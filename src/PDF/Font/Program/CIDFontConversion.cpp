#include "PDF/Font/Program/CIDFontConversion.h"

#include <memory>
#include <set>
#include <vector>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FlateEncode.h"
#include "PDF/Font.h"
#include "PDF/Font/Program/CFFWriter.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Resource.h"
#include "SDF/Objects/ContainerVisitor.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/SharedResourceCache.h"
#include "SDF/Objects/Str.h"

namespace plx::PDF::Fnt {

namespace {

constexpr char kRegistry[] = "Kelvora";
constexpr char kOrdering[] = "Identity";
// Readers expect at most this many entries between "begin...range" or "beginbfchar" and
// its end.
constexpr size_t kMaxCMapBlock = 100;
constexpr uint32_t kMaxCID = 0xFFFF;

// Every indirect object reachable from where the walk starts, each visited once.
class ReachableObjects : public SDF::ContainerVisitor {
public:
    void VisitIndirect(SDF::Indirect& obj) override {
        if (obj.IsFree() || !m_seen.insert(&obj).second) return;
        if (SDF::Obj* value = obj.GetObj()) value->Accept(*this);
    }
    const std::set<SDF::Indirect*>& Get() const { return m_seen; }

private:
    std::set<SDF::Indirect*> m_seen;
};

// A copy of a value for another dictionary: the resolved value, cloned (a stream stays a
// reference to itself). Null for a reference to nothing.
SDF::Obj* CopyOf(SDF::Obj* value) {
    SDF::Obj* resolved = value ? value->Resolve() : nullptr;
    return resolved ? resolved->Clone() : nullptr;
}

void CopyEntry(const SDF::Obj& from, SDF::Obj& to, SDF::PredefinedName key) {
    if (SDF::Obj* copy = CopyOf(from.FindObj(SDF::Name(key)))) to.Put(SDF::Name(key), copy);
}

void CopyAllEntries(SDF::Obj& from, SDF::Obj& to) {
    for (SDF::DictIterator it = from.DictBegin(); it != from.DictEnd(); ++it) {
        if (SDF::Obj* copy = CopyOf(it.Value())) to.Put(*it.Key(), copy);
    }
}

SDF::Indirect* MakeSystemInfo(SDF::SDFDoc& doc) {
    SDF::Indirect* info = doc.CreateIndirectDict();
    info->PutString(SDF::e_Registry, kRegistry);
    info->PutString(SDF::e_Ordering, kOrdering);
    info->PutNumber(SDF::e_Supplement, 0);
    return info;
}

// The one-byte identity CMap of the built-in resources, already compressed.
SDF::Indirect* MakeIdentityEncoding(SDF::SDFDoc& doc, SDF::Indirect* system_info) {
    std::unique_ptr<Filters::Filter> program = Resource::GetIdentityCMap();
    SDF::Indirect* stream = SDF::FileStream::CreateIndirect(*doc.GetImpl(), *program, nullptr);
    stream->PutName(SDF::e_Filter, SDF::e_FlateDecode);
    stream->PutName(SDF::e_Type, SDF::e_CMap);
    stream->PutName(SDF::e_CMapName, SDF::e_Generic);
    stream->PutNumber(SDF::e_WMode, 0);
    stream->Put(SDF::Name(SDF::e_CIDSystemInfo), system_info);
    return stream;
}

// The font's name without a subset tag.
std::string BaseName(const Font& font) {
    std::string name = font.GetName();
    const size_t plus = name.find('+');
    if (plus != std::string::npos) name.erase(0, plus + 1);
    return name.empty() ? "DefaultName" : name;
}

// The descriptor of the new font: the old one's entries without its program, the font's
// bounding box and the usual metrics where the old one lacks them.
SDF::Indirect* MakeDescriptor(SDF::SDFDoc& doc, const Font& font, const std::string& name) {
    SDF::Indirect* d = doc.CreateIndirectDict();
    if (SDF::Obj* old = font.GetDescriptor()) CopyAllEntries(*old, *d);
    d->Erase(SDF::Name(SDF::e_FontFile));
    d->Erase(SDF::Name(SDF::e_FontFile2));
    d->Erase(SDF::Name(SDF::e_FontFile3));
    d->PutName(SDF::e_Type, SDF::e_FontDescriptor);
    d->PutName(SDF::e_FontName, name.c_str());
    auto default_to = [d](SDF::PredefinedName key, double value) {
        if (!d->FindObj(SDF::Name(key))) d->PutNumber(key, value);
    };
    default_to(SDF::e_Flags, 4);
    const Rect bbox = font.GetBBox();
    d->PutRect(SDF::e_FontBBox, bbox.x1, bbox.y1, bbox.x2, bbox.y2);
    default_to(SDF::e_ItalicAngle, 0);
    default_to(SDF::e_Ascent, 950);
    default_to(SDF::e_Descent, -350);
    default_to(SDF::e_CapHeight, 950);
    default_to(SDF::e_StemV, 0);
    return d;
}

// Lines between "begin<keyword>" and "end<keyword>", in blocks that readers accept.
void AppendBlocks(std::string& text, const std::vector<std::string>& lines, const char* keyword) {
    for (size_t at = 0; at < lines.size(); at += kMaxCMapBlock) {
        const size_t count = std::min(kMaxCMapBlock, lines.size() - at);
        text += std::to_string(count) + " begin" + keyword + "\n";
        for (size_t i = at; i < at + count; ++i) text += lines[i];
        text += std::string("end") + keyword + "\n\n";
    }
}

// One used code: its value (the bytes read as a number), its length and its CID.
struct Use {
    uint32_t code;
    uint32_t length;
    uint32_t cid;
};

// The codespace lines: one range per run of neighbouring used codes of one length.
std::vector<std::string> CodespaceLines(const std::vector<Use>& uses) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < uses.size();) {
        size_t last = i;
        while (last + 1 < uses.size() && uses[last + 1].length == uses[i].length) ++last;
        std::string line;
        WriteHexCode(line, uses[i].code, uses[i].length);
        line += ' ';
        WriteHexCode(line, uses[last].code, uses[i].length);
        lines.push_back(line + "\n");
        i = last + 1;
    }
    return lines;
}

// The bfchar line of a code the font maps to Unicode; empty when it does not.
std::string UnicodeLine(const Font& font, const Use& use) {
    char16_t units[10];
    uint32_t count = 0;
    if (!font.MapToUnicode(use.code, units, 10, count, true) || count == 0) return std::string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    WriteHexCode(line, use.code, use.length);
    line += " <";
    for (uint32_t i = 0; i < count && i < 10; ++i) {
        for (int shift = 12; shift >= 0; shift -= 4) line += kHex[(units[i] >> shift) & 0xF];
    }
    return line + ">\n";
}

// The generated ToUnicode CMap of the used codes.
std::string ToUnicodeText(const Font& font, const std::vector<Use>& uses) {
    std::string text = "/CIDInit /ProcSet findresource begin\n\n12 dict begin\n\nbegincmap\n\n"
                       "/CIDSystemInfo 3 dict dup begin\n  /Registry (Kelvora) def\n"
                       "  /Ordering (Identity) def\n  /Supplement 0 def\nend def\n\n"
                       "/CMapName /Generic def\n/CMapType 2 def\n";
    std::vector<std::string> codespace;
    std::vector<std::string> chars;
    if (uses.empty()) {
        codespace.push_back("<00> <00>\n");
        chars.push_back("<00> <0000>\n");
    } else {
        codespace = CodespaceLines(uses);
        for (const Use& use : uses) {
            std::string line = UnicodeLine(font, use);
            if (!line.empty()) chars.push_back(std::move(line));
        }
    }
    AppendBlocks(text, codespace, "codespacerange");
    AppendBlocks(text, chars, "bfchar");
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n\n"
            "%%EndResource\n%%EOF\n";
    return text;
}

SDF::Indirect* MakeFlateStream(SDF::SDFDoc& doc, const uint8_t* data, size_t size) {
    return SDF::FileStream::CreateIndirect(*doc.GetImpl(), data, size,
                                           std::make_unique<Filters::FlateEncode>(nullptr));
}

// Frees the objects reachable from `old` (the replaced font) that the document no longer
// reaches from its trailer.
void FreeReplacedFont(SDF::DocImpl& doc, SDF::Indirect* old) {
    ReachableObjects replaced;
    old->Accept(replaced);
    std::set<SDF::Indirect*> kept;
    if (replaced.Get().size() > 1) {
        ReachableObjects live;
        if (SDF::Obj* trailer = doc.GetTrailer()) trailer->Accept(live);
        kept = live.Get();
    }
    for (SDF::Indirect* entry : replaced.Get()) {
        if (entry != old && kept.count(entry)) continue;
        doc.FreeObj(entry);
    }
}

} // namespace

UsedCodes ReadUsedCodes(const SDF::Obj& subst) {
    UsedCodes codes;
    for (size_t i = 0; i < subst.Size(); ++i) {
        const SDF::Obj* item = subst.GetAt(i);
        if (!item->IsNumber()) continue;
        const double v = item->GetNumber();
        if (!(v >= 0 && v < 9007199254740992.0)) continue;
        const auto bits = static_cast<uint64_t>(v);
        codes[static_cast<uint32_t>(bits)] = static_cast<uint32_t>(bits >> 32);
    }
    return codes;
}

void WriteHexCode(std::string& out, uint32_t code, uint32_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '<';
    for (uint32_t i = length; i-- > 0;) {
        const uint32_t byte = i < 4 ? (code >> (8 * i)) & 0xFF : 0;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    out += '>';
}

void ConvertCFFToCIDFont(SDF::SDFDoc& doc, SDF::Obj* font_dict, const UsedCodes& codes,
                         const std::string& suffix, CFFWriter& writer) {
    if (!font_dict || !font_dict->IsIndirect()) return;
    SDF::DocImpl& impl = *doc.GetImpl();
    auto* old_entry = static_cast<SDF::Indirect*>(font_dict);
    if (FontImpl::GetTypeFromObj(font_dict) == Font::e_Type0) {
        // A composite font needs its encoding and a descendant to be converted.
        const SDF::Obj* descendants = font_dict->FindObj(SDF::Name(SDF::e_DescendantFonts));
        if (!font_dict->FindObj(SDF::Name(SDF::e_Encoding)) || !descendants ||
            !descendants->IsArray() || descendants->Size() == 0) {
            return;
        }
    }
    Font font(font_dict);
    const bool simple = font.IsSimple();
    SDF::Obj* encoding = simple ? nullptr : font_dict->FindObj(SDF::Name(SDF::e_Encoding));
    Font descendant;
    if (!simple) {
        if (!encoding || font.GetType() != Font::e_Type0) return;
        descendant = font.GetDescendant();
        if (!descendant) return;
    }
    const uint16_t units_per_em = font.GetUnitsPerEm();
    const double units = units_per_em == 0 ? 1000.0 : units_per_em;
    writer.SetScale(1000.0 / units);

    const std::string name = BaseName(font);
    SDF::Indirect* type0 = doc.CreateIndirectDict();
    type0->PutName(SDF::e_Type, SDF::e_Font);
    type0->PutName(SDF::e_Subtype, SDF::e_Type0);
    type0->PutName(SDF::e_BaseFont, name.c_str());
    SDF::Indirect* cid_font = doc.CreateIndirectDict();
    type0->PutArray(SDF::e_DescendantFonts)->PushBack(cid_font);
    cid_font->PutName(SDF::e_Type, SDF::e_Font);
    cid_font->PutName(SDF::e_Subtype, SDF::e_CIDFontType0);
    cid_font->PutName(SDF::e_BaseFont, name.c_str());

    SDF::Obj* descendant_dict = simple ? nullptr : descendant.GetImpl()->GetSDFObj();
    if (simple) {
        SDF::Indirect* info = MakeSystemInfo(doc);
        cid_font->Put(SDF::Name(SDF::e_CIDSystemInfo), info);
        type0->Put(SDF::Name(SDF::e_Encoding), MakeIdentityEncoding(doc, info));
    } else {
        type0->Put(SDF::Name(SDF::e_Encoding), CopyOf(encoding));
        SDF::Obj* info = descendant_dict->FindObj(SDF::Name(SDF::e_CIDSystemInfo));
        info = info ? info->Resolve() : nullptr;
        if (info && info->IsDict()) {
            CopyAllEntries(*info, *cid_font->PutDict(SDF::e_CIDSystemInfo));
        } else {
            cid_font->Put(SDF::Name(SDF::e_CIDSystemInfo), MakeSystemInfo(doc));
        }
    }
    SDF::Indirect* descriptor = MakeDescriptor(doc, font, name);
    cid_font->Put(SDF::Name(SDF::e_FontDescriptor), descriptor);

    // The codes the new font can show: a simple font's new encoding reads one byte.
    std::vector<Use> uses;
    for (const auto& [key, length] : codes) {
        if (length < 1 || length > 4 || (simple && length != 1)) continue;
        const uint32_t code = key >> (32 - 8 * length);
        uses.push_back({code, length, simple ? code : font.MapToCID(code)});
    }

    // One glyph per CID, drawn from its first code; glyph 0 is CID 0, empty unless a code
    // maps to it, and the others follow in CID order, as the charset lists them.
    std::map<uint32_t, const Use*> glyphs;
    for (const Use& use : uses) {
        if (use.cid <= kMaxCID) glyphs.emplace(use.cid, &use);
    }
    std::vector<uint8_t> oprs;
    std::vector<double> pts;
    auto add_glyph = [&](const Use& use) {
        oprs.clear();
        pts.clear();
        font.GetGlyphPath(use.code, oprs, pts, true);
        writer.AddGlyph(font.GetWidth(use.code) * units / 1000, oprs, pts);
    };
    if (glyphs.empty() || glyphs.begin()->first != 0) {
        writer.AddGlyph(units / 1000 * 800, {}, {});
    }
    std::set<uint16_t> cids;
    for (const auto& [cid, use] : glyphs) {
        add_glyph(*use);
        if (cid != 0) cids.insert(static_cast<uint16_t>(cid));
    }

    // Widths, once every glyph has been measured (a created font records what it measures
    // in its own /W).
    if (simple) {
        SDF::Obj* w = cid_font->PutArray(SDF::e_W);
        for (const Use& use : uses) {
            w->PushBackNumber(use.code);
            w->PushBackArray()->PushBackNumber(font.GetWidth(use.code));
        }
    } else {
        for (const SDF::PredefinedName key : {SDF::e_W, SDF::e_DW, SDF::e_W2, SDF::e_DW2}) {
            CopyEntry(*descendant_dict, *cid_font, key);
        }
    }

    const std::string to_unicode = ToUnicodeText(font, uses);

    uint32_t length = 0;
    const uint8_t* program = writer.WriteCIDFont(length, "Generic" + suffix + "-Regular",
                                                 "Generic" + suffix, cids);
    PLX_VERIFY(program, "The font program could not be built");
    SDF::Indirect* program_stream = MakeFlateStream(doc, program, length);
    program_stream->PutName(SDF::e_Subtype, SDF::e_CIDFontType0C);
    descriptor->Put(SDF::Name(SDF::e_FontFile3), program_stream);

    type0->Put(SDF::Name(SDF::e_ToUnicode),
               MakeFlateStream(doc, reinterpret_cast<const uint8_t*>(to_unicode.data()),
                               to_unicode.size()));

    // No implementation of the old font may outlive its dictionary.
    descendant = Font();
    font = Font();
    impl.GetSharedResourceCache()->Clear();
    const uint32_t old_num = old_entry->GetObjNum();
    const uint32_t new_num = type0->GetObjNum();
    impl.Swap(old_num, new_num);
    FreeReplacedFont(impl, impl.GetObj(new_num));
}

void ConvertCreatedFonts(SDF::DocImpl& doc, SDF::Obj& fonts) {
    SDF::SDFDoc* owner = doc.GetSDFDoc();
    PLX_VERIFY(owner, "The document has no owner");
    // The fonts first: converting one changes the objects the table's values resolve to.
    std::vector<SDF::Obj*> dicts;
    for (SDF::DictIterator it = fonts.DictBegin(); it != fonts.DictEnd(); ++it) {
        dicts.push_back(it.Value());
    }
    CFFWriter writer;
    uint32_t converted = 0;
    for (SDF::Obj* dict : dicts) {
        if (!dict || dict->IsFree()) continue;
        const SDF::Obj* subst = dict->FindObj(SDF::Name(SDF::e__Subst));
        if (!subst || !subst->IsArray()) continue;
        ConvertCFFToCIDFont(*owner, dict, ReadUsedCodes(*subst), std::to_string(converted++),
                            writer);
    }
}

} // namespace plx::PDF::Fnt

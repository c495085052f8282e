// The embedded font program: reading it, opening it as a FreeType face, and the outlines
// and metrics taken from that face.
#include "PDF/Font/FontImpl.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"
#include "Filters/Filter.h"
#include "FontSupport/FreeTypeException.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"
#include "PDF/Font/Program/FontProgramCache.h"
#include "PDF/Font/Program/GlyphOutline.h"
#include "Platform/MemoryPages.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

using FTGuard = std::lock_guard<std::mutex>;

// Tags of an sfnt program (TrueType or OpenType) as big-endian numbers.
constexpr uint32_t kSfntTrueType = 0x00010000, kSfntTrue = 0x74727565; // 'true'
constexpr uint32_t kTagGlyf = 0x676C7966, kTagLoca = 0x6C6F6361;     // 'glyf', 'loca'
constexpr uint32_t kTagHead = 0x68656164;                            // 'head'
// Bytes a table may reach past the program's end: the padding of the last table.
constexpr uint64_t kTablePadding = 3;

// What is wrong with the tables of a TrueType program. Unreadable: its table directory is
// cut short, or so are its glyph locations while they are needed to read any glyph; the
// substitute draws the font. Glyphs cut: its glyph locations or glyph data reach past its end
// (the program's stream ended early); the tables before the cut (its character map, its
// widths, its glyph names) are used, and the glyphs whose outline lies past the cut have none.
// Damaged outlines: the glyph data is empty while the locations point into it, holds only
// zero bytes, or cannot be reached since every location is zero; the program's other tables
// are still used, and its glyphs have no outline.
enum class SfntDamage { e_none, e_unreadable, e_glyphs_cut, e_outlines };

// Offsets in the head table.
constexpr size_t kHeadLocaFormat = 50;

bool AllZero(const std::vector<uint8_t>& p, uint64_t offset, uint64_t length) {
    const uint64_t end = std::min<uint64_t>(offset + length, p.size());
    if (offset >= end) return true;
    return std::all_of(p.begin() + static_cast<ptrdiff_t>(offset),
                       p.begin() + static_cast<ptrdiff_t>(end), [](uint8_t b) { return b == 0; });
}

// A table record of an sfnt program: where its length is written, and where the table lies.
struct SfntTable {
    size_t record = 0;
    uint64_t at = 0, size = 0;
    bool present = false;
};

// Of a program whose glyph locations or glyph data reach past its end: the lengths of both
// tables in its directory are cut to what it holds, so that the face reads what is there,
// and `whole` gets, by glyph index, whether a glyph's outline lies wholly before the cut.
// False when no glyph can be located (the locations start past the end, or the head table
// that says how they are written is cut).
bool CutGlyphTables(std::vector<uint8_t>& p, const SfntTable& head, const SfntTable& loca,
                    const SfntTable& glyf, std::vector<bool>& whole) {
    if (!head.present || !loca.present || !glyf.present) return false;
    if (head.at + kHeadLocaFormat + 2 > p.size() || loca.at >= p.size()) return false;
    const auto u16 = [&p](uint64_t at) { return uint32_t(p[at]) << 8 | p[at + 1]; };
    const auto put32 = [&p](size_t at, uint64_t value) {
        for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    const uint64_t loca_size = std::min<uint64_t>(loca.size, p.size() - loca.at);
    const uint64_t glyf_size =
        glyf.at >= p.size() ? 0 : std::min<uint64_t>(glyf.size, p.size() - glyf.at);
    put32(loca.record + 12, loca_size);
    put32(glyf.record + 12, glyf_size);
    const bool long_offsets = u16(head.at + kHeadLocaFormat) != 0;
    const uint64_t entry = long_offsets ? 4 : 2;
    const auto offset = [&](uint64_t g) {
        const uint64_t at = loca.at + g * entry;
        return long_offsets ? uint64_t(u16(at)) << 16 | u16(at + 2) : uint64_t(u16(at)) * 2;
    };
    const uint64_t entries = loca_size / entry;
    whole.assign(entries > 0 ? static_cast<size_t>(entries - 1) : 0, false);
    for (uint64_t g = 0; g + 1 < entries; ++g) {
        const uint64_t start = offset(g), end = offset(g + 1);
        whole[static_cast<size_t>(g)] = start <= end && end <= glyf_size;
    }
    return true;
}

SfntDamage CheckTrueTypeTables(std::vector<uint8_t>& p, const char*& what,
                               std::vector<bool>& whole) {
    if (p.size() < 12) return SfntDamage::e_none;
    const auto u16 = [&p](size_t at) { return uint32_t(p[at]) << 8 | p[at + 1]; };
    const auto u32 = [&u16](size_t at) { return u16(at) << 16 | u16(at + 2); };
    if (u32(0) != kSfntTrueType && u32(0) != kSfntTrue) return SfntDamage::e_none;
    const uint32_t tables = u16(4);
    SfntTable glyf, loca, head;
    bool cut = false;
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t record = 12 + size_t(i) * 16;
        if (record + 16 > p.size()) return SfntDamage::e_unreadable;
        const uint32_t tag = u32(record);
        if (tag != kTagGlyf && tag != kTagLoca && tag != kTagHead) continue;
        SfntTable& table = tag == kTagGlyf ? glyf : tag == kTagLoca ? loca : head;
        table = {record, u32(record + 8), u32(record + 12), true};
        if (tag != kTagHead && table.at + table.size > p.size() + kTablePadding) cut = true;
    }
    if (cut) {
        return CutGlyphTables(p, head, loca, glyf, whole) ? SfntDamage::e_glyphs_cut
                                                          : SfntDamage::e_unreadable;
    }
    if (!glyf.present || !loca.present) return SfntDamage::e_none;
    const bool glyf_zero = AllZero(p, glyf.at, glyf.size);
    const bool loca_zero = AllZero(p, loca.at, loca.size);
    if (glyf.size == 0 && !loca_zero) {
        what = "its glyph table is empty";
    } else if (glyf.size != 0 && glyf_zero) {
        what = "its glyph table holds only zero bytes";
    } else if (loca.size != 0 && loca_zero && !glyf_zero) {
        what = "its glyph locations are all zero";
    } else {
        return SfntDamage::e_none;
    }
    return SfntDamage::e_outlines;
}

// Whether a font file stream holds a bare CFF program.
bool IsBareCFF(const SDF::Obj* stm) {
    const SDF::Obj* subtype = stm->FindObj(SDF::e_Subtype);
    return subtype && (subtype->IsName(SDF::e_Type1C) || subtype->IsName(SDF::e_CIDFontType0C));
}

// Unscaled design outlines: no scaling, no hinting, no bitmap.
constexpr FT_Int32 kUnscaledLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
// The same with the advance left as the program states it.
constexpr FT_Int32 kAdvanceLoad = kUnscaledLoad | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;

// FreeType keeps pixels per em in 16 bits; the scaled faces stay well below that.
constexpr uint32_t kMaxPixelsPerEm = 16384;
// The first read of a program trusts its stated length only this far; the buffer grows
// with the bytes that really arrive.
constexpr uint64_t kMaxFirstRead = uint64_t(1) << 20;
constexpr uint64_t kMinRead = 4096;
// Zero bytes at least added to a bare CFF program that ends early before it is opened again.
constexpr size_t kCFFPadding = 64 * 1024;

// How a damage note names the program of `stm`.
std::string ProgramWords(const SDF::Obj* stm) {
    const uint32_t number = stm && stm->IsIndirect() ? stm->GetObjNum() : 0;
    return number ? "its program in object " + std::to_string(number) : "its program";
}

// A number of a stream dictionary as a size: 0 when absent or not a number, clamped to 32
// bits so that a forged value cannot overflow.
uint32_t SizeEntry(const SDF::Obj* stm, SDF::PredefinedName key) {
    const SDF::Obj* value = stm->FindObj(key);
    if (!value || !value->IsNumber()) return 0;
    return static_cast<uint32_t>(std::clamp(value->GetNumber(), 0.0, 4294967295.0));
}

// Reads the whole decoded program into `out`, at most `limit` bytes. The decoder's windows
// are appended as they come: a buffer sized ahead and then filled would first be zeroed,
// touching memory that a shorter program never uses. `declared` is the size the font's
// dictionary gives (0 when it gives none): that much of the buffer is made ready at once.
void ReadProgram(const SDF::Obj* stm, uint64_t expected, uint64_t declared,
                 std::vector<uint8_t>& out) {
    std::unique_ptr<Filters::Filter> input = stm->GetDecodedStream();
    const uint64_t limit =
        std::min<uint64_t>(FontImpl::kMaxFontProgramSize, Filters::GetMaxDecodedSize());
    out.clear();
    out.reserve(static_cast<size_t>(std::clamp(expected, kMinRead, kMaxFirstRead)));
    Platform::PrepareForWriting(out.data(),
                                static_cast<size_t>(std::min<uint64_t>(declared, out.capacity())));
    while (const size_t count = input->Size()) {
        if (out.size() + count > limit) {
            out.clear();
            PLX_RAISE("Font program exceeds the limit of %llu bytes",
                      static_cast<unsigned long long>(limit));
        }
        const uint8_t* window = input->Begin();
        out.insert(out.end(), window, window + count);
        input->Consume(count);
    }
}

bool IsTrueTypeInterpreterError(FT_Error error) {
    return error >= 0x80 && error <= 0x8D;
}

// The outline of the face's loaded glyph into the lists. Raises for a glyph that is no
// outline; false when FreeType cannot decompose it. The FreeType mutex is held.
bool DecomposeLoadedGlyph(FT_Face face, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                          bool conics2cubics) {
    FT_GlyphSlot slot = face->glyph;
    if (!slot) return false;
    PLX_VERIFY_AS(slot->format == FT_GLYPH_FORMAT_OUTLINE,
                  "glyf->format == FT_GLYPH_FORMAT_OUTLINE", "We don't have an outline at all");
    return Fnt::DecomposeOutline(&slot->outline, oprs, pts, conics2cubics);
}

// The OS/2 table of an SFNT program, or null.
const TT_OS2* OS2Table(FT_Face face) {
    if (!FT_IS_SFNT(face)) return nullptr;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}

// A metric of a glyph index (read from the loaded glyph and the face, in design units)
// in 1000-unit glyph space. The units per em are asked by the caller before the FreeType
// mutex is taken, since asking takes the font's mutex.
double GlyphIndexMetric(FT_Face face, double units_per_em, uint32_t glyph_index,
                        double (*read)(FT_Face)) {
    FTGuard ft(FT::GetFreeTypeMutex());
    PLX_VERIFY_AS(FT_Load_Glyph(face, glyph_index, kAdvanceLoad) == 0, "!error",
                  "Font does not contain the given glyph index.");
    return read(face) / units_per_em * 1000.0;
}

void TransformPoints(const Common::Matrix2D& m, std::vector<double>& pts) {
    for (size_t i = 0; i + 1 < pts.size(); i += 2) m.Mult(pts[i], pts[i + 1]);
}

} // namespace

SDF::Obj* FontImpl::GetEmbeddedFont() {
    if (!m_embedded.load(std::memory_order_acquire)) return nullptr;
    PLX_VERIFY(mp_font_descriptor, "Missing FontDescriptor.");
    const Font::Type type = GetType();
    const bool type1 = type == Font::e_Type1 || type == Font::e_MMType1;
    const bool truetype = type == Font::e_TrueType || type == Font::e_CIDType2;
    SDF::Obj* stm = nullptr;
    bool fits = false;
    if ((stm = mp_font_descriptor->FindObj(SDF::e_FontFile))) {
        fits = type1;
    } else if ((stm = mp_font_descriptor->FindObj(SDF::e_FontFile2))) {
        fits = truetype;
    } else if ((stm = mp_font_descriptor->FindObj(SDF::e_FontFile3))) {
        const char* subtype = stm->Get(SDF::e_Subtype).Value()->GetName();
        if (std::strcmp(subtype, "Type1") == 0 || std::strcmp(subtype, "Type1C") == 0) {
            fits = type1;
        } else if (std::strcmp(subtype, "TrueType") == 0) {
            fits = truetype;
        } else if (std::strcmp(subtype, "OpenType") == 0) {
            fits = type == Font::e_Type1 || truetype || type == Font::e_CIDType0;
        } else if (std::strcmp(subtype, "CIDFontType0C") == 0) {
            fits = type == Font::e_CIDType0;
        }
    }
    if (fits) return stm;
    RecordIssue(SDF::e_issue_font_file_kind);
    PLX_VERIFY(stm, "Embedded font not found");
    return stm;
}

uint32_t FontImpl::GetEmbeddedFontBufSize() {
    const SDF::Obj* stm = GetEmbeddedFont();
    if (!stm) return 0;
    uint64_t size = SizeEntry(stm, SDF::e_Length1);
    const Font::Type type = GetType();
    if (type == Font::e_Type1 || type == Font::e_MMType1) {
        size += SizeEntry(stm, SDF::e_Length2);
        size += SizeEntry(stm, SDF::e_Length3);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu));
}

bool FontImpl::LoadFontProgram() {
    if (GetFace()) return true;
    if (!m_embedded.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (GetFace()) return true;
    if (!m_embedded.load(std::memory_order_acquire)) return false;
    std::string failure = "it is empty";
    SDF::Obj* stm = nullptr;
    try {
        stm = GetEmbeddedFont();
        m_scaled_outline = true;
        // A font built again for a dictionary of the same program (the resource cache let
        // its predecessor go) takes the face back instead of decoding the program again.
        mp_program = Fnt::FontProgramCache::Take(stm);
        if (!mp_program && !Fnt::FontProgramCache::FindFailure(stm, failure)) {
            // Another font of the same program holds its face (dictionaries of one program
            // drawn side by side): this font opens its own on the bytes decoded already.
            if (const auto held = Fnt::FontProgramCache::FindHeld(stm)) {
                mp_program = OpenProgramAgain(*held);
            } else {
                mp_program = ReadAndOpenProgram(stm, failure);
                if (mp_program)
                    Fnt::FontProgramCache::Keep(stm, mp_program);
                else
                    Fnt::FontProgramCache::KeepFailure(stm, failure);
            }
        }
    } catch (const Common::Exception& e) {
        mp_program.reset();
        failure = e.GetMessage();
        if (stm) Fnt::FontProgramCache::KeepFailure(stm, failure);
    }
    if (!mp_program) {
        m_embedded.store(false, std::memory_order_release);
        RecordIssue(SDF::e_issue_font_program_unreadable);
        NoteDamage(ProgramWords(stm) + " cannot be read (" + failure +
                   "); a substitute draws its glyphs");
        return false;
    }
    if (!mp_program->damage.empty()) NoteDamage(ProgramWords(stm) + " " + mp_program->damage);
    mp_font_face = mp_program->face;
    m_outline_scale = mp_program->outline_scale;
    // Below a pixel per design unit, grid fitting would move points off their design
    // positions: such faces give unscaled outlines.
    m_scaled_outline = m_outline_scale >= 64;
    m_face_open.store(mp_font_face, std::memory_order_release);
    return true;
}

std::shared_ptr<Fnt::FontProgram> FontImpl::ReadAndOpenProgram(const SDF::Obj* stm,
                                                               std::string& failure) {
    const uint64_t declared = GetEmbeddedFontBufSize();
    const uint64_t expected = declared ? declared : uint64_t(SizeEntry(stm, SDF::e_Length)) * 2;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    ReadProgram(stm, expected + 2000, declared, *bytes);
    if (bytes->empty()) return nullptr;
    auto program = std::make_shared<Fnt::FontProgram>();
    program->bytes = bytes;
    const char* damaged_outlines = nullptr;
    switch (CheckTrueTypeTables(*bytes, damaged_outlines, program->whole_outlines)) {
    case SfntDamage::e_unreadable:
        failure = "it is cut short";
        return nullptr;
    case SfntDamage::e_glyphs_cut:
        program->cut_short = true;
        program->damage = "is cut short; the glyphs before the cut are used, a substitute "
                          "draws those past it";
        break;
    case SfntDamage::e_outlines:
        program->outlines_damaged = true;
        program->damage = std::string("has damaged glyph outlines (") + damaged_outlines +
                          "); its glyphs are placed by their widths";
        break;
    case SfntDamage::e_none:
        break;
    }
    std::shared_ptr<FT::FreeTypeLibrary> library = FT::GetGlobalFreeTypeLibrary();
    PLX_VERIFY(library, "Quillo is not initialized");
    FT_Face face = nullptr;
    uint32_t scale = 256;
    try {
        OpenFaceFromMemory(bytes->data(), bytes->size(), &face, true, &scale);
    } catch (const Common::Exception&) {
        // A bare CFF program whose data ends early (its compressed data was cut) lacks the
        // end of its glyph data and what follows it: with the missing bytes taken as zeros
        // its encoding, names and the glyphs before the cut can be read.
        if (!IsBareCFF(stm)) throw;
        const size_t size = bytes->size();
        const size_t padded = std::min(FontImpl::kMaxFontProgramSize, size * 2 + kCFFPadding);
        bytes->resize(std::max(padded, size), 0);
        OpenFaceFromMemory(bytes->data(), bytes->size(), &face, true, &scale);
        program->damage = "ends early; the glyphs before its end are used";
    }
    if (!face) return nullptr;
    program->HoldFace(face, scale, library->GetInstance());
    // A face without units per em (bitmap-only or broken) cannot give outlines or metrics
    // in design units.
    if (face->units_per_EM == 0) {
        failure = "it has no units per em";
        return nullptr;
    }
    return program;
}

std::shared_ptr<Fnt::FontProgram> FontImpl::OpenProgramAgain(const Fnt::FontProgram& held) {
    std::shared_ptr<FT::FreeTypeLibrary> library = FT::GetGlobalFreeTypeLibrary();
    PLX_VERIFY(library, "Quillo is not initialized");
    auto program = std::make_shared<Fnt::FontProgram>();
    program->bytes = held.bytes;
    program->outlines_damaged = held.outlines_damaged;
    program->whole_outlines = held.whole_outlines;
    program->cut_short = held.cut_short;
    program->damage = held.damage;
    FT_Face face = nullptr;
    uint32_t scale = 256;
    OpenFaceFromMemory(held.bytes->data(), held.bytes->size(), &face, true, &scale);
    program->HoldFace(face, scale, library->GetInstance());
    return program;
}

void FontImpl::DropProgram() {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    m_face_open.store(nullptr, std::memory_order_release);
    mp_font_face = nullptr;
    mp_program.reset();
    m_embedded.store(false, std::memory_order_release);
    m_units_per_em.store(0, std::memory_order_release);
}

bool FontImpl::OpenFaceFromMemory(const uint8_t* bytes, size_t count, FT_FaceRec_** aface,
                                  bool size_request, uint32_t* outline_scale) {
    if (!bytes) return false;
    std::shared_ptr<FT::FreeTypeLibrary> library = FT::GetGlobalFreeTypeLibrary();
    PLX_VERIFY(library, "Quillo is not initialized");
    FTGuard ft(FT::GetFreeTypeMutex());
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = bytes;
    args.memory_size = static_cast<FT_Long>(count);
    FT_Error error = FT_Open_Face(library->Get(), &args, 0, aface);
    if (error) {
        *aface = nullptr;
        PLX_FT_RAISE_AS("FT_Open_Face( FT::gl_ft_lib->get(), &args, face_index, aface)",
                        "FreeType error", error);
    }
    if (!size_request) return true;
    FT_Face face = *aface;
    uint32_t em = face->units_per_EM;
    if (em == 0) em = static_cast<uint16_t>(face->ascender - face->descender);
    if (em == 0) em = 1000;
    // One design unit is `scale` units of the 26.6 outline, that is em * scale / 64
    // pixels per em; large ems take a smaller scale so that the size stays valid.
    uint32_t scale = 256;
    while (scale > 1 && uint64_t(em) * scale / 64 > kMaxPixelsPerEm) scale /= 2;
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    req.width = 72;
    req.height = 72;
    req.horiResolution = em * scale;
    req.vertResolution = em * scale;
    error = FT_Request_Size(face, &req);
    if (error) {
        FT_Done_Face(face);
        *aface = nullptr;
        PLX_FT_RAISE_AS("FT_Request_Size(*aface, &req)", "FreeType error", error);
    }
    if (outline_scale) *outline_scale = scale;
    return true;
}

bool FontImpl::GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs,
                            std::vector<double>& pts, bool conics2cubics,
                            const Common::Matrix2D* transform, bool is_glyph_index,
                            uint32_t* glyph_index) {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (glyph_index) *glyph_index = 0;
    oprs.clear();
    pts.clear();
    if (LoadFontProgram()) {
        FT_Face face = GetFace();
        uint32_t gid = char_code;
        if (!is_glyph_index && !GetGlyphIndex(char_code, gid)) return false;
        if (gid >= static_cast<uint32_t>(face->num_glyphs)) return false;
        // Outlines of a program whose glyph data is damaged would be empty or garbage.
        if (mp_program->outlines_damaged) return false;
        if (glyph_index) *glyph_index = gid;
        // A glyph past the cut of a program cut short is one that cannot be loaded.
        FT_Error error = mp_program->HasOutline(gid) ? 0 : FT_Err_Invalid_Outline;
        if (!error) {
            FTGuard ft(FT::GetFreeTypeMutex());
            error = FT_Load_Glyph(face, gid, m_scaled_outline ? FT_LOAD_NO_BITMAP : kUnscaledLoad);
            if (error && m_scaled_outline && IsTrueTypeInterpreterError(error)) {
                // The program's hinting instructions are broken: outlines from now on
                // come unhinted in design units.
                m_scaled_outline = false;
                error = FT_Load_Glyph(face, gid, kUnscaledLoad);
            }
            if (!error && !DecomposeLoadedGlyph(face, oprs, pts, conics2cubics)) return false;
        }
        if (!error) {
            if (m_scaled_outline || transform) {
                Common::Matrix2D m = transform ? *transform : Common::Matrix2D();
                const double s = m_scaled_outline ? 1.0 / m_outline_scale : 1.0;
                m.Concat(s, 0, 0, s, 0, 0);
                TransformPoints(m, pts);
            }
            return true;
        }
        // A glyph that the program cannot load (a truncated glyph table, a glyph past the
        // cut) is drawn by the substitute, so that a damaged program does not leave its text
        // blank.
        if (is_glyph_index) return false;
    }
    LoadSubstituteFont();
    switch (m_subst_state) {
    case e_subst_file:
    case e_subst_system:
        return GetSubstGlyphPath(char_code, oprs, pts, conics2cubics, transform);
    case e_subst_standard: {
        if (char_code >= 256) return false;
        const char* const* encoding = GetEncoding();
        return GetStandardGlyphPath(GetBase14Type(), encoding ? encoding[char_code] : nullptr,
                                    GetWidth(char_code), oprs, pts, conics2cubics, transform);
    }
    default:
        return false;
    }
}

bool FontImpl::GetGlyphPath(const char* glyph_name, std::vector<uint8_t>& oprs,
                            std::vector<double>& pts, bool conics2cubics,
                            const Common::Matrix2D* transform) {
    oprs.clear();
    pts.clear();
    if (!glyph_name || !LoadFontProgram()) return false;
    FT_Face face = GetFace();
    FT_UInt gid = 0;
    {
        FTGuard ft(FT::GetFreeTypeMutex());
        gid = FT_Get_Name_Index(face, glyph_name);
        if (gid >= static_cast<FT_UInt>(face->num_glyphs) || !mp_program->HasOutline(gid))
            return false;
        PLX_VERIFY_AS(FT_Load_Glyph(face, gid, kUnscaledLoad) == 0, "false",
                      "Failed to load the glyph");
        if (!DecomposeLoadedGlyph(face, oprs, pts, conics2cubics)) return false;
    }
    if (transform) TransformPoints(*transform, pts);
    return gid != 0;
}

CharCodeIterator FontImpl::CharCodeBegin() {
    if (!LoadFontProgram()) return CharCodeIterator();
    FT_Face face = GetFace();
    FTGuard ft(FT::GetFreeTypeMutex());
    if (face->charmap && face->num_glyphs > 0) {
        FT_UInt glyph = FT_Get_Char_Index(face, 0);
        if (glyph != 0 && glyph < static_cast<FT_UInt>(face->num_glyphs)) {
            return CharCodeIterator(face, 0);
        }
        const FT_ULong code = FT_Get_Next_Char(face, 0, &glyph);
        if (glyph != 0) return CharCodeIterator(face, static_cast<uint32_t>(code));
    }
    return CharCodeIterator(face, CharCodeIterator::kNoCode);
}

CharCodeIterator FontImpl::CharCodeEnd() {
    return CharCodeIterator();
}

double FontImpl::GetGlyphNameWidth(const char* glyph_name) {
    if (!glyph_name || !LoadFontProgram()) return 0;
    FT_Face face = GetFace();
    FTGuard ft(FT::GetFreeTypeMutex());
    const FT_UInt gid = FT_Get_Name_Index(face, glyph_name);
    if (gid >= static_cast<FT_UInt>(face->num_glyphs)) return 0;
    if (FT_Load_Glyph(face, gid, kAdvanceLoad) != 0) return 0;
    return static_cast<double>(face->glyph->metrics.horiAdvance);
}

double FontImpl::GetBuiltInWidth(uint32_t char_code) {
    if (!m_embedded.load(std::memory_order_acquire) || !GetFace()) return -1.0;
    uint32_t gid = 0;
    if (!GetGlyphIndex(char_code, gid)) return -1.0;
    FT_Face face = GetFace();
    FTGuard ft(FT::GetFreeTypeMutex());
    if (FT_Load_Glyph(face, gid, kAdvanceLoad) != 0) return -1.0;
    return static_cast<double>(face->glyph->metrics.horiAdvance);
}

bool FontImpl::HasGlyphOutline(uint32_t char_code) {
    if (GetType() == Font::e_Type3) return true;
    std::vector<uint8_t> oprs;
    std::vector<double> pts;
    GetGlyphPath(char_code, oprs, pts, false, nullptr, false, nullptr);
    return oprs.size() > 2;
}

void FontImpl::GetCharmapInfo(int32_t& count, uint32_t& kinds) {
    count = 0;
    kinds = 0;
    FT_Face face = GetFace();
    if (!m_embedded.load(std::memory_order_acquire) || !face) return;
    FTGuard ft(FT::GetFreeTypeMutex());
    count = face->num_charmaps;
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 1) kinds |= 1;
        if (map->platform_id == 3 && map->encoding_id == 0) kinds |= 2;
        if (map->platform_id == 1 && map->encoding_id == 0) kinds |= 4;
    }
}

double FontImpl::GetGIDHorzAdvance(uint32_t glyph_index) {
    if (!LoadFontProgram()) return -1.0;
    return GlyphIndexMetric(
        GetFace(), EffectiveUnitsPerEm(GetUnitsPerEm()), glyph_index,
        [](FT_Face face) -> double { return face->glyph->metrics.horiAdvance; });
}

double FontImpl::GetGIDVertAdvance(uint32_t glyph_index) {
    if (!LoadFontProgram()) return -1.0;
    return GlyphIndexMetric(
        GetFace(), EffectiveUnitsPerEm(GetUnitsPerEm()), glyph_index, [](FT_Face face) -> double {
            const TT_OS2* os2 = OS2Table(face);
            if (FT_IS_SFNT(face) && FT_HAS_VERTICAL(face)) return face->glyph->metrics.vertAdvance;
            if (os2) return static_cast<uint16_t>(os2->sTypoAscender - os2->sTypoDescender);
            // Also programs without SFNT tables: their global ascender and descender.
            return static_cast<uint16_t>(face->ascender - face->descender);
        });
}

double FontImpl::GetGIDDescender(uint32_t glyph_index) {
    if (!LoadFontProgram()) return -1.0;
    return GlyphIndexMetric(GetFace(), EffectiveUnitsPerEm(GetUnitsPerEm()), glyph_index,
                            [](FT_Face face) -> double {
                                const TT_OS2* os2 = OS2Table(face);
                                return std::abs(os2 ? os2->sTypoDescender : face->descender);
                            });
}

} // namespace plx::PDF

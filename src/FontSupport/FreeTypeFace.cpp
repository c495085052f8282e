/*
 * Opens a face over font bytes already in memory and readies it for glyph lookup: open, test for
 * the box font marker, settle a character map, set the size. A failed open or a missing map leaves
 * by exception. FreeType reads the bytes for as long as the face is open, so the data and the
 * library instance are held until the destructor has closed it.
 */
#include "FontSupport/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <cstring>

#include "FontSupport/FreeTypeException.h"
#include "FontSupport/FreeTypeInstance.h"
#include "FontSupport/FreeTypeLibrary.h"

namespace plx::FT {

namespace {

// The description (name id 10) that marks the box font, as UTF-8.
constexpr char kBoxFontName[] = "kelvora box font";

// Closes a face that failed half-way through opening; the caller already holds the
// FreeType mutex, so this must not take it again.
struct FaceCloser {
    FT_Face face;
    ~FaceCloser() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

} // namespace

FreeTypeFace::FreeTypeFace(FreeTypeLibrary& library, std::shared_ptr<FontData> data,
                           uint32_t char_size, uint32_t resolution)
    : mp_instance(library.GetInstance()), mp_data(std::move(data)) {
    PLX_VERIFY(mp_data, "%s", "");
    mp_base = mp_data->GetData();
    m_size = mp_data->GetSize();

    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = mp_base;
    args.memory_size = static_cast<FT_Long>(m_size);
    FT_Face face = nullptr;
    const FT_Error error = FT_Open_Face(mp_instance->Get(), &args, 0, &face);
    if (error) {
        PLX_FT_RAISE("Error loading font file ", error);
    }
    // A constructor that throws gets no destructor call, so this guard closes the face if a later
    // step raises; it is disarmed after the last step.
    FaceCloser closer{face};
    mp_face = face;

    IsBoxFont();
    if (!SelectUnicodeCharmap()) {
        // FreeType may have picked a Unicode map itself while opening, such as a Microsoft UCS-4
        // one, which SelectUnicodeCharmap does not match; that one is kept before a symbol map is
        // tried.
        const bool unicode_current =
            face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE;
        if (!unicode_current && !SelectSymbolCharmap()) {
            PLX_FT_RAISE("Unable to select UC2 or symbol Charmap", 0);
        }
    }
    SetCharSize(char_size, resolution);
    closer.face = nullptr;
}

FreeTypeFace::~FreeTypeFace() {
    if (std::mutex* ft_mutex = mp_instance->GetFreeTypeMutex()) {
        // The lock ends with this block, before the members are released: dropping the last
        // instance reference runs ~FreeTypeInstance, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(*ft_mutex);
        FT_Done_Face(mp_face);
    } else {
        FT_Done_Face(mp_face);
    }
}

bool FreeTypeFace::IsBoxFont() {
    m_box_font = false;
    if (!FT_IS_SFNT(mp_face)) {
        return false;
    }
    // Runs from the last record to the first, and the first Microsoft description met decides,
    // whatever its language.
    for (FT_UInt i = FT_Get_Sfnt_Name_Count(mp_face); i-- > 0;) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(mp_face, i, &name) != 0 || name.platform_id != TT_PLATFORM_MICROSOFT ||
            name.name_id != TT_NAME_ID_DESCRIPTION) {
            continue;
        }
        // The name is UTF-16 big-endian; it equals the ASCII marker exactly when every unit
        // is one of the marker's characters.
        const size_t len = sizeof(kBoxFontName) - 1;
        // The 16-character marker needs 32 bytes, with 'k' stored as 00 6B; the length test comes
        // first so the loop stays inside the string.
        bool equal = name.string_len == 2 * len;
        for (size_t k = 0; equal && k < len; ++k) {
            equal = name.string[2 * k] == 0 &&
                    name.string[2 * k + 1] == static_cast<unsigned char>(kBoxFontName[k]);
        }
        m_box_font = equal;
        break;
    }
    return m_box_font;
}

bool FreeTypeFace::SelectUnicodeCharmap() {
    for (FT_Int i = 0; i < mp_face->num_charmaps; ++i) {
        const FT_CharMap map = mp_face->charmaps[i];
        if ((map->platform_id == TT_PLATFORM_APPLE_UNICODE &&
             map->encoding_id == TT_APPLE_ID_UNICODE_2_0) ||
            (map->platform_id == TT_PLATFORM_MICROSOFT &&
             map->encoding_id == TT_MS_ID_UNICODE_CS)) {
            const FT_Error error = FT_Set_Charmap(mp_face, map);
            if (error) {
                PLX_FT_RAISE("FT_Set_Charmap(mFace, mFace->charmaps[i])", error);
            }
            return true;
        }
    }
    return false;
}

bool FreeTypeFace::SelectSymbolCharmap() {
    for (FT_Int i = 0; i < mp_face->num_charmaps; ++i) {
        const FT_CharMap map = mp_face->charmaps[i];
        if (map->platform_id == TT_PLATFORM_MICROSOFT && map->encoding_id == TT_MS_ID_SYMBOL_CS) {
            const FT_Error error = FT_Set_Charmap(mp_face, map);
            if (error) {
                PLX_FT_RAISE("FT_Set_Charmap(mFace, mFace->charmaps[i])", error);
            }
            return true;
        }
    }
    return false;
}

void FreeTypeFace::SetCharSize(uint32_t char_size, uint32_t resolution) {
    m_resolution = resolution;
    // A new face starts at 0, so a requested size of 0 returns here and leaves it unsized.
    if (char_size == m_char_size_x) {
        return;
    }
    m_char_size_x = char_size;
    m_char_size_y = char_size;
    // Sizes are in 1/64 point: 768 is 12 points, which at 144 dpi gives 24 pixels per em.
    FT_Set_Char_Size(mp_face, char_size, char_size, resolution, resolution);
}

} // namespace plx::FT

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Font/CharCodeIterator.h"
#include "PDF/Font.h"
#include "PDF/Rect.h"
#include "SDF/SharedResource.h"

struct FT_FaceRec_;

namespace plx::FT {
class FreeTypeInstance;
}

namespace plx::FontSupport {
class SystemFontFace;
}

namespace plx::PDF::Fnt {
class CMap;
struct FontProgram;
}

namespace plx::PDF {

// The shared implementation behind Font handles and the base of every font kind. One
// instance per font dictionary is shared through the document's resource cache. It holds
// what every kind needs: the font dictionary (borrowed from its document, the cache key),
// the /FontDescriptor values, the embedded program with its FreeType face, the state of
// the substitute that stands in when there is no usable program, and the font's recursive
// mutex.
//
// The virtual operations below are in the order of the font interface; each states its
// base behaviour. Kinds replace some of them.
//
// Glyph outlines (both GetGlyphPath forms): an operator list of bytes, 1 moveto (one
// point), 2 lineto (one point), 3 cubic curveto (three points), 4 quadratic curveto (two
// points), 6 closepath (no point), with a closepath before every moveto but the first and
// at the end; and a point list of doubles, x then y per point, with y negated. Outlines of
// the font's own program are in its design units (GetUnitsPerEm per em) before the
// caller's transform; `conics2cubics` turns quadratic segments into cubic ones.
//
// Locks: the font's mutex, then a kind's table mutex, then the process-wide FreeType
// mutex; never the reverse. Per-glyph queries of finished tables take no lock.
class FontImpl : public SDF::SharedResource {
public:
    // The largest embedded program read into memory; a longer one counts as damaged.
    static constexpr size_t kMaxFontProgramSize = size_t(64) << 20;

    // Sets every member to its default and runs the base ReadFontDescriptor.
    explicit FontImpl(SDF::Obj* font_dict);
    // The same without reading the descriptor: a font without one, whatever it holds.
    struct WithoutDescriptor {};
    FontImpl(SDF::Obj* font_dict, WithoutDescriptor);
    ~FontImpl() override;

    // The factory: a new implementation of the dictionary's kind (GetTypeFromObj), owned by
    // the caller. What a kind's constructor raises passes through.
    static std::unique_ptr<FontImpl> CreateFromSDF(SDF::Obj* font_dict);
    // A stand-in for a font whose dictionary CreateFromSDF refuses. A simple font: the
    // standard font its name suggests (else Helvetica) with its standard metrics, read
    // through the dictionary's encoding and /ToUnicode (Fnt::StandInFont). A Type 0 font:
    // itself with a stand-in descendant (Fnt::StandInCIDFont), which raises only without
    // /Encoding. Raises "Bad font" for a dictionary that is no dictionary or names a CID
    // font.
    static std::unique_ptr<FontImpl> CreateStandIn(SDF::Obj* font_dict);
    // The kind of a font dictionary by its exact /Subtype: Type1 0, TrueType and OpenType
    // 1, MMType1 2, Type3 3, Type0 4, CIDFontType0 5, CIDFontType2 6, any other name 0.
    // A missing /Subtype raises the strict lookup's error, one that is no name the object
    // model's kind error.
    static Font::Type GetTypeFromObj(SDF::Obj* font_dict);
    // A new standard Type 1 font in `doc`: a new indirect dictionary with /Type /Font,
    // /Subtype /Type1, /BaseFont the standard name and /Encoding /WinAnsiEncoding, and its
    // implementation, owned by the caller. A code outside 0..13 raises "Not a base14 font";
    // the dictionary made first stays in the document.
    static std::unique_ptr<FontImpl> Create(SDF::SDFDoc& doc, Font::Base14Type type);

    SDF::Obj* GetSDFObj() const override { return mp_font_dict; }
    virtual Font::Type GetType() const = 0;
    // Base: false.
    virtual bool IsSimple() const;
    // Base: the /FontDescriptor dictionary or null (borrowed).
    virtual SDF::Obj* GetDescriptor() const;
    // Base: /BaseFont; a string is decoded as PDF text and written as ASCII with "\UXXXX"
    // escapes; empty when missing or of another kind.
    virtual std::string GetName();
    // Base: the program's family name; without a program the descriptor's /FontFamily, or
    // "unknown" without a descriptor.
    virtual std::string GetFamilyName();
    // Base: the program's units per em, else the substitute's (1000 for a standard or
    // system substitute). Raises "getting units per em on an invalid face" when neither
    // exists. Worked out once under the font's mutex, then read without it.
    virtual uint16_t GetUnitsPerEm();
    // Base: the descriptor's flags.
    virtual bool IsFixedWidth() const;
    // The descriptor's flag; a standard font that came without a descriptor answers for
    // its own face (Times and Courier are serif).
    virtual bool IsSerif() const;
    // False when Nonsymbolic is set, else the Symbolic flag.
    virtual bool IsSymbolic() const;
    virtual bool IsItalic() const;
    virtual bool IsAllCap() const;
    virtual bool IsForceBold() const;
    virtual bool IsHorizontalMode() const = 0;
    // Base: nothing.
    virtual void SetHMode(bool horizontal);
    // Whether the name carries a six-letter subset tag ("ABCDEF+Name").
    virtual bool IsSubset();
    virtual double GetWidth(uint32_t char_code) const = 0;
    virtual double GetMaxWidth() const = 0;
    // Base: the descriptor's /MissingWidth (0 when absent).
    virtual double GetMissingWidth() const;
    // Base: raises "This method can be used only on Type0 font".
    virtual double GetVerticalAdvance(uint32_t char_code, double& pos_vect_x,
                                      double& pos_vect_y) const;
    // Base: the first code of the program's selected character map.
    virtual CharCodeIterator CharCodeBegin();
    virtual CharCodeIterator CharCodeEnd();
    // The outline of the program's glyph of that name, unscaled, then `transform`. True
    // when the program knows the name; an unknown name leaves glyph 0's outline and false.
    // Raises "Failed to load the glyph" when FreeType cannot load it.
    virtual bool GetGlyphPath(const char* glyph_name, std::vector<uint8_t>& oprs,
                              std::vector<double>& pts, bool conics2cubics,
                              const Common::Matrix2D* transform);
    // The outline of a code's glyph from the program, else from the substitute. Holds the
    // font's mutex for its whole run. Raises "We don't have an outline at all" for a glyph
    // that is no outline.
    virtual bool GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs,
                              std::vector<double>& pts, bool conics2cubics,
                              const Common::Matrix2D* transform, bool is_glyph_index,
                              uint32_t* glyph_index);
    // See Font::MapToUnicode.
    virtual bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                              bool use_tounicode) = 0;
    // Base: false.
    virtual bool MapFromUnicode(uint16_t unit, uint32_t& char_code);
    // The 256 glyph names of a simple font's encoding (null entries where a code has no
    // name), valid while the font lives.
    virtual const char* const* GetEncoding() = 0;
    // Base: whether the descriptor names a usable program (cleared once it fails).
    virtual bool IsEmbedded();
    // Base: the descriptor's /FontName text; empty without one.
    virtual std::string GetDescriptorFontName();
    // Base: the /FontFile, /FontFile2 or /FontFile3 stream (the first present), null when
    // not embedded. A stream of another kind than the font records issue 341 and is still
    // returned. Raises "Missing FontDescriptor." and "Embedded font not found".
    virtual SDF::Obj* GetEmbeddedFont();
    // Base: /Length1 of the program (plus /Length2 and /Length3 for Type 1 kinds); 0
    // without a program.
    virtual uint32_t GetEmbeddedFontBufSize();
    // Base: from the program's face when it opens, else the descriptor's (950 and -350
    // when absent).
    virtual double GetAscent();
    virtual double GetDescent();
    // Base: the descriptor's /FontBBox, normalised; not linked to the array once the
    // program is open.
    virtual Rect GetBBox();
    // Base: e_null.
    virtual Font::Base14Type GetBase14Type() const;
    // Base: false.
    virtual bool IsCFF() const;
    // Base: the identity.
    virtual Common::Matrix2D GetType3FontMatrix();
    // Base: null.
    virtual SDF::Obj* GetType3GlyphStream(uint32_t char_code);
    // Base: each raises "This method can be used only on Type0 font".
    virtual Font GetDescendant();
    virtual int32_t MapToCID(const uint8_t* bytes, int32_t byte_count, uint32_t& char_code,
                             uint32_t& cid);
    virtual uint32_t MapToCID(uint32_t char_code);
    // Base: glyph index 0 and false.
    virtual bool GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index);
    // The advance of the program's glyph of that name in design units; 0 when unknown.
    virtual double GetGlyphNameWidth(const char* glyph_name);
    // The advance of a code's glyph in design units; -1 when no face is open (this does
    // not open one) or the glyph is unknown.
    virtual double GetBuiltInWidth(uint32_t char_code);
    // True for Type 3 fonts; else whether the code's outline has more than two operators.
    virtual bool HasGlyphOutline(uint32_t char_code);
    // The number of the open face's character maps and their kinds: 1 for (3,1), 2 for
    // (3,0), 4 for (1,0); both 0 without an open face.
    virtual void GetCharmapInfo(int32_t& count, uint32_t& kinds);
    // Glyph-index metrics in 1000-unit glyph space; -1 without a usable program. Raise
    // "Font does not contain the given glyph index." for a glyph that does not load.
    virtual double GetGIDHorzAdvance(uint32_t glyph_index);
    virtual double GetGIDVertAdvance(uint32_t glyph_index);
    virtual double GetGIDDescender(uint32_t glyph_index);
    // Base: reads the descriptor values (see the constructor).
    virtual void ReadFontDescriptor();
    // Substitution (the substitute is chosen on first need): the descriptor filled from
    // it, and a character's advance in it.
    virtual SDF::Obj* InitSubstFontDescriptor();
    virtual int32_t GetSubstGlyphWidth(uint32_t unicode_char);
    // Base: opens the embedded program once; false (and not embedded from then on) when
    // there is none or it cannot be read or opened, recording issue 321 once. A program
    // whose glyph outlines are damaged stays open for its other tables; a damaged program
    // is told by GetDamage.
    virtual bool LoadFontProgram();
    // What was found damaged in the font and read in another way, in words that name the
    // part and what was done instead ("its program in object 8 cannot be read (...); ..."),
    // several joined by "; "; empty while nothing was. Damage is found when the font is
    // built and when its program is loaded. Base: the font's own.
    virtual std::string GetDamage() const;
    // True for a font that has nothing to draw its glyphs with (a stand-in descendant): where
    // a reader's font would draw something, every code it shows stands for text, known
    // character or not. Base: false.
    virtual bool DrawsNoGlyphs() const { return false; }

    // Opens a face from program bytes on the process-wide FreeType library. With
    // `size_request` the face is sized so that its outline coordinates are the design
    // units times `*outline_scale` (256, or less where FreeType's pixel sizes would
    // overflow). False only for null bytes; FreeType errors raise FreeTypeException.
    static bool OpenFaceFromMemory(const uint8_t* bytes, size_t count, FT_FaceRec_** face,
                                   bool size_request, uint32_t* outline_scale = nullptr);

    // The standard-font table: 14 process-wide Type 1 implementations over the built-in
    // resources, built together on first use. Null for e_null and other codes, and while
    // the library is not initialised. Valid until ReleaseStandardFontImpls.
    static FontImpl* GetStandardFontImpl(Font::Base14Type code);
    // Deletes the table; part of library shut-down.
    static void ReleaseStandardFontImpls();
    // The outline of a glyph name in a standard font, narrowed to `width` (1000-unit glyph
    // space) when that is less than the glyph's own advance. A null name or "space" is an
    // empty outline and true.
    static bool GetStandardGlyphPath(Font::Base14Type code, const char* glyph_name, double width,
                                     std::vector<uint8_t>& oprs, std::vector<double>& pts,
                                     bool conics2cubics, const Common::Matrix2D* transform);

    // What a glyph box from the built-in table of standard glyphs is: drawn (the box of its
    // outline's points), blank (an outline without points), or not known from the table
    // (the caller measures the outline).
    enum class TableBox { e_measure, e_blank, e_drawn };
    // The box (x1, y1, x2, y2) of the outline that GetStandardGlyphPath gives without a
    // transform, taken from the table: no program is decoded.
    static TableBox GetStandardGlyphBox(Font::Base14Type code, const char* glyph_name, double width,
                                        double box[4]);
    // The box of the outline that the char-code GetGlyphPath gives without a transform, for
    // a font that its own standard font draws (a simple font without a usable program),
    // from the table; e_measure for every other font. Chooses the substitute as drawing
    // does.
    TableBox GetGlyphBoxFromTable(uint32_t char_code, double box[4]);

    std::recursive_mutex& GetFontMutex() const { return m_font_mutex; }
    void SetGIDMap(bool is_gid, uint32_t width_code);

protected:
    // Descriptor flags by their bit values.
    static constexpr uint32_t kFixedPitch = 1u << 0;
    static constexpr uint32_t kSerif = 1u << 1;
    static constexpr uint32_t kSymbolic = 1u << 2;
    static constexpr uint32_t kNonsymbolic = 1u << 5;
    static constexpr uint32_t kItalic = 1u << 6;
    static constexpr uint32_t kAllCap = 1u << 16;
    static constexpr uint32_t kForceBold = 1u << 18;

    // Substitution states.
    enum SubstState : int32_t {
        e_subst_none = 0,     // not chosen yet
        e_subst_file = 1,     // a FreeType face of a font file
        e_subst_system = 2,   // a system font, or the standard fall-back
        e_subst_standard = 3, // the font's own standard font
    };

    // Chooses the substitute once (under the font's mutex) and releases it.
    bool LoadSubstituteFont();
    void ReleaseSubstituteFont();
    // The substitute's units per em: its face's when it is a font file (1000 without a
    // face), 1000 for every other substitute.
    uint16_t SubstituteUnitsPerEm() const;
    // The standard font that draws for the font: its own (state 3) or the fall-back of a
    // system substitute that could not be had; e_null otherwise.
    Font::Base14Type SubstituteStandardFont() const;
    // The outline of a code (or glyph id) from the substitute, in 1000-unit glyph space.
    bool GetSubstGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                           bool conics2cubics, const Common::Matrix2D* transform);

    // Forgets the program and its face: from now on the font is not embedded. For kinds
    // whose construction fails on a program that opened.
    void DropProgram();
    // The decoded program of `stm` opened as a sized face; null (with the reason in
    // `failure`) for an empty or cut short program or a face without units per em. A bare
    // CFF program that does not open is opened again with its end taken as zeros. Raises
    // for a program that cannot be read or opened.
    std::shared_ptr<Fnt::FontProgram> ReadAndOpenProgram(const SDF::Obj* stm, std::string& failure);
    // A sized face of this font's own on the bytes of `held`, a program of the same stream
    // that another font holds, with what was found of them. Raises as OpenFaceFromMemory.
    static std::shared_ptr<Fnt::FontProgram> OpenProgramAgain(const Fnt::FontProgram& held);
    // Records an issue code with the font dictionary when the document asks for issues.
    void RecordIssue(int32_t code) const;
    // Adds to what GetDamage tells.
    void NoteDamage(const std::string& text);
    // The open face of the font's program, or null; a face, once open, stays until the
    // font is destroyed.
    FT_FaceRec_* GetFace() const { return m_face_open.load(std::memory_order_acquire); }
    // Units per em with 0 taken as 1000.
    static double EffectiveUnitsPerEm(uint16_t units_per_em);
    // GetUnitsPerEm's answer; the font's mutex held.
    uint16_t FindUnitsPerEm();

    mutable std::recursive_mutex m_font_mutex;
    // The decoded program with its face, shared with the document's cache of programs so
    // that the font's successor for the same stream takes it back; the face is published
    // through m_face_open once fully set up.
    std::shared_ptr<Fnt::FontProgram> mp_program;
    FT_FaceRec_* mp_font_face = nullptr;
    std::atomic<FT_FaceRec_*> m_face_open{nullptr};
    // The converted /BaseFont string and family name texts, under the font's mutex.
    std::string m_name_text;
    std::string m_family_text;
    // Outlines of the face are loaded scaled and divided by m_outline_scale; cleared for
    // good when the program's hinting fails.
    bool m_scaled_outline = false;
    uint32_t m_outline_scale = 256;

    int32_t m_subst_state = e_subst_none;
    Font::Base14Type m_subst_base14 = Font::e_null;
    // The substitute: a face of a font file (state 1, with the FreeType instance it needs)
    // or a system font (state 2); both live until the font is destroyed.
    FT_FaceRec_* mp_subst_face = nullptr;
    std::shared_ptr<FT::FreeTypeInstance> mp_subst_ft_instance;
    std::shared_ptr<FontSupport::SystemFontFace> mp_system_font;
    // The descriptor made from the substitute, once asked for (InitSubstFontDescriptor).
    SDF::Obj* mp_subst_descriptor = nullptr;

    SDF::Obj* mp_font_dict = nullptr;
    SDF::Obj* mp_font_descriptor = nullptr;
    uint32_t m_flags = 0;
    std::atomic<bool> m_embedded{false};
    double m_missing_width = 0;
    double m_ascent = 950;
    double m_descent = -350;
    Rect m_bbox;

    bool m_gid_map = false;
    uint32_t m_width_code = 0;

    // GetDamage's words, under the font's mutex; the flag tells without the lock whether
    // there are any.
    std::string m_damage;
    std::atomic<bool> m_damaged{false};

    // The /ToUnicode CMap, filled by the kinds, and whether they have looked for it.
    std::unique_ptr<Fnt::CMap> mp_tounicode;
    std::atomic<bool> m_tounicode_tried{false};

    // GetUnitsPerEm's answer, 0 until it is known (no answer is 0). It stays as long as
    // the program or the substitute that gave it, so it is cleared where those change.
    std::atomic<uint16_t> m_units_per_em{0};
};

} // namespace plx::PDF

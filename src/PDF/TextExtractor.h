#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PDF/Text/ProcessingFlags.h"
#include "PDF/Text/TextFlow.h"

#include "Common/Matrix2D.h"
#include "Common/UString.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Rect.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class Page;
class TextExtractorImpl;
class TextResultBuilder;
struct StyleRecord;

// The text of one page at a time: Begin runs the extraction engine on a page and keeps the
// result (words, lines, paragraphs and flows in reading order, with boxes and styles) until
// the next Begin or the extractor's destruction. The result is read as plain text, as XML,
// as a word count, or through the Line, Word and Style views, which point into it and stay
// valid as long as the result does. One extractor is used by one thread at a time.
class TextExtractor {
public:
    // Bits of Begin's flags (e_no_ligatures, e_no_dup_remove, e_punct_break,
    // e_remove_hidden_text, e_no_invisible_text).
    using ProcessingFlags = TextProcessingFlags;
    using enum TextProcessingFlags;
    // Bits of GetAsXML's flags.
    enum XMLOutputFlags : int32_t {
        e_words_as_elements = 1, // every word becomes a Word element
        e_output_bbox = 2,       // Line and Word elements get a "box" attribute
        e_output_style_info = 4, // Line elements, and Word elements styled otherwise, get "style"
        e_output_utf16 = 8,      // declared utf-16; characters beyond ASCII as references
    };

    // The style of a word or line; empty when it has none. Every accessor of an empty style
    // raises "Style is empty" (condition "mp_imp").
    class Style {
    public:
        Style() = default;
        explicit Style(const StyleRecord* record) : mp_imp(record) {}
        double GetFontSize() const;
        // Red, green and blue.
        std::array<uint8_t, 3> GetColor() const;
        // The name of the font that read the text (a stand-in where the dictionary was
        // refused: the dictionary's own name) without a subset tag ("ABCDEF+") and without a
        // style after a comma. A style whose text was read in no font raises "Bad font".
        UString GetFontName() const;
        // Whether that font is serif (its descriptor's flag). Raises as GetFontName.
        bool IsSerif() const;
        // Appends ` style="font-family:...; font-size:...; color: #RRGGBB;"`.
        void WriteXMLAttribute(std::string& out) const;
        bool IsEmpty() const { return mp_imp == nullptr; }
        bool operator==(const Style& other) const { return mp_imp == other.mp_imp; }
        const StyleRecord* GetRecord() const { return mp_imp; }

    private:
        const StyleRecord* mp_imp = nullptr;
    };

    // One word of a line; the empty Word ends an iteration.
    class Word {
    public:
        Word() = default;
        Word(const double* line, const double* word, const char16_t* text, uint32_t count,
             uint32_t index, const TextResultBuilder* owner)
            : mp_line(line), mp_word(word), mp_text(text), m_count(count), m_index(index),
              mp_owner(owner) {}
        Word GetNextWord() const;
        // The word's UTF-16 units (not terminated) and their number; a word may hold more
        // units than glyphs (expanded ligatures).
        const char16_t* GetString() const;
        int32_t GetStringLen() const;
        // x1, y1, x2, y2.
        Rect GetBBox() const;
        // The style of most of the word's units.
        Style GetStyle() const;
        bool IsValid() const { return mp_word != nullptr; }
        bool operator==(const Word& other) const { return mp_word == other.mp_word; }

    private:
        friend class TextExtractor;
        bool IsSimpleLine() const { return mp_line[0] >= 0; }

        const double* mp_line = nullptr;
        const double* mp_word = nullptr;
        const char16_t* mp_text = nullptr;
        uint32_t m_count = 0;
        uint32_t m_index = 0;
        const TextResultBuilder* mp_owner = nullptr;
    };

    // One line of the page; the empty Line ends an iteration.
    class Line {
    public:
        Line() = default;
        Line(const double* line, const char16_t* text, uint32_t count, uint32_t index,
             const TextResultBuilder* owner);
        Line GetNextLine() const;
        Word GetFirstWord() const;
        // The style of most of the line's words.
        Style GetStyle() const;
        // The direction from the centre of the line's first glyph to that of its last, in
        // degrees from the page's x axis counterclockwise, in [0, 360): 0 for text read left
        // to right, 90 for text that runs up the page. 0 when the two centres are less than
        // 0.01 apart on both axes (one glyph) and for a line without words.
        double GetDirection() const { return m_direction; }
        bool IsValid() const { return mp_line != nullptr; }
        bool operator==(const Line& other) const { return mp_line == other.mp_line; }

    private:
        friend class TextExtractor;
        uint32_t GetNumWords() const;

        const double* mp_line = nullptr;
        const char16_t* mp_text = nullptr;
        uint32_t m_count = 0;
        uint32_t m_index = 0;
        const TextResultBuilder* mp_owner = nullptr;
        double m_direction = 0;
    };

    TextExtractor();
    ~TextExtractor();
    TextExtractor(const TextExtractor&) = delete;
    TextExtractor& operator=(const TextExtractor&) = delete;

    // Extracts the text of `page`: only what lies within its crop box and, when `clip` is
    // given, within that rectangle (default user space), as `flags` (ProcessingFlags) say.
    // Replaces the result of the previous page and invalidates its views; an invalid page
    // gives an empty result. Raises when the page's content cannot be begun; a content
    // stream damaged further on ends the reading and keeps the text read so far. The
    // result borrows from the page's document: read it while the document is open.
    void Begin(const Page& page, const Rect* clip = nullptr, int32_t flags = 0);

    // Mirrored mode, for text set in the visual order of a right-to-left script: the pages of
    // later Begins are read as their mirror images about the vertical line x = W / 2, W the
    // width of the crop box, so that glyphs drawn left to right on the page are read right to
    // left. The boxes of the result are then in the mirrored space. Off by default.
    void SetMirror(bool on) { m_mirror = on; }
    bool IsMirrored() const { return m_mirror; }
    // The page to the mirrored space and back, as the last Begin in mirrored mode set them;
    // the identity before any.
    const Common::Matrix2D& GetMirrorMatrix() const { return m_mirror_matrix; }
    const Common::Matrix2D& GetInverseMirrorMatrix() const { return m_inverse_mirror; }

    // The fonts read with stand-ins and the contents cut short on the last Begin's page, in
    // the words of the content reader, and, when the page asked for more work or memory than
    // a page may take, a note that it was cut short (ContentNote::e_page_cut_short, whose
    // text is the reason: "more than 20000 form entries"); valid until the next Begin.
    const std::vector<ContentNote>& GetNotes() const;
    // The words written by the last Begin.
    int32_t GetWordCount() const;
    // The page text: the words of each line separated by blanks, each line ended by a line
    // feed. With `dehyphenate`, a word broken by a hyphen at a line end is joined and moves up
    // to the earlier line.
    void GetAsText(UString& out, bool dehyphenate) const;
    Line GetFirstLine() const;
    // The page as XML (XMLOutputFlags): a Page element with its boxes and rotation, then the
    // flows, paragraphs, lines and words in reading order. A style whose font is unusable
    // raises, and the output is left empty.
    void GetAsXML(UString& out, int32_t xml_flags) const;

    // The result of the last page, written in full.
    TextResultBuilder& GetResultStore() {
        Write(true);
        return *mp_result;
    }
    const TextResultBuilder& GetResultStore() const {
        Write(true);
        return *mp_result;
    }

private:
    // Writes the page's flows into the result when it does not hold what is asked yet: the
    // text alone, or with `layout` the boxes, records and styles too. The flows are written
    // only when a form reads the result, and in full only for the forms that need more than
    // the text; once written in full they are released.
    void Write(bool layout) const;

    std::unique_ptr<TextResultBuilder> mp_result;
    // Kept from page to page for its storage; holds nothing of a document between pages.
    std::unique_ptr<TextExtractorImpl> mp_engine;
    // The flows of the last page while the result lacks part of them. Their glyphs live in
    // the engine's storage: declared after the engine so that they go first.
    mutable FlowChain m_flows;
    enum class Written : uint8_t { e_nothing, e_text, e_all };
    mutable Written m_written = Written::e_all;
    SDF::Obj* mp_page = nullptr;
    int32_t m_flags = -1;
    bool m_mirror = false;
    Common::Matrix2D m_mirror_matrix, m_inverse_mirror;
};

} // namespace plx::PDF

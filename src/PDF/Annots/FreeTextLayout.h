#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Font.h"
#include "PDF/Rect.h"

namespace plx::PDF {
class Element;
class ElementBuilder;
class ElementWriter;
} // namespace plx::PDF

namespace plx::PDF::Annots {

// Lays the text of a free-text annotation out in lines inside a box, inside a text object
// that the caller has begun: the text is cut into tokens (words with the break character
// that ends them and white space after it, runs of break characters, line feeds), the
// tokens fill lines of the box's width less a margin of a fifth of the size, and every line
// is one run with its own text matrix, placed by the quadding and turned by the rotation
// code (quarter turns: the lines then run along the box's height).
//
// A token wider than a line makes the layout fail in word mode; it then runs again with
// every character its own token and a one-blank token before every word but the first. A size of 0
// picks the largest of 20, 18, 16, 14, 12, 11, 10 and 9 at which no text is left over, else 8.
//
// The font, builder and writer are borrowed for the layout's life.
class FreeTextLayout {
public:
    FreeTextLayout(const UString& text, const Font& font, bool unicode, ElementBuilder& builder,
                   ElementWriter& writer);

    // Writes the text laid out in `box` at `size` (0: automatic).
    void Write(double size, const Rect& box, int32_t quadding, int32_t rotation);

private:
    struct Token {
        size_t begin;
        size_t length;
    };

    // Lays out at `size`, writing when `write`; answers whether text was left over.
    bool LayOut(double size, bool write);
    // One pass over `tokens` (spans of `units`); false when word mode meets a token wider
    // than a line.
    bool Fill(const std::vector<Token>& tokens, const char16_t* units, double size, bool write,
              bool word_mode, bool& left_over);
    // Writes one line as a run with its own text matrix.
    void EmitLine(const std::u16string& line, double width, int32_t number, double size,
                  double margin, double line_height);
    // Makes a run of the units in the font at `size` (as two-byte codes or as ASCII),
    // writes it when `write`, and answers the builder's element.
    Element& WriteRun(const char16_t* units, size_t count, double size, bool write = true);

    void CutWords();
    void CutCharacters();

    const UString& m_text;
    const Font& m_font;
    bool m_unicode;
    ElementBuilder& m_builder;
    ElementWriter& m_writer;
    std::vector<Token> m_words;
    // Character mode: the units of the words with a blank before every word but the first,
    // one token each.
    std::u16string m_character_units;
    std::vector<Token> m_characters;
    // The box and its extents along and across the lines (exchanged for quarter turns).
    Rect m_box;
    double m_along = 0, m_across = 0;
    int32_t m_quadding = 0;
    int32_t m_rotation = 0;
};

} // namespace plx::PDF::Annots

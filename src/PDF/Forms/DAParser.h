#pragma once

#include <string>

#include "SDF/Read/Parser.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ContentResources;
class ElementBuilderImpl;

// Reads a default-appearance string (the /DA of a form field, a widget or a free-text
// annotation, such as "/Helv 12 Tf 0 g") into the graphics state of an element, producing no
// element: the text and colour operators run against the element's state, and the font name
// and size of the last Tf are remembered. An operator that fails (wrong operand count, a
// missing resource, an operand of the wrong kind) is skipped; what it changed before
// failing stays.
//
// A parser serves one string at a time; Parse may be called again and starts afresh.
class DAParser : private SDF::Parser {
public:
    DAParser();
    ~DAParser() override;

    // Resets `element` (one default graphics state, the in-text flag set) and runs the
    // operators of `da` (a string) on it. Resource names are looked up in `second`, then
    // `first` (either may be null); Tf falls back to no font, never to a default. A failure
    // of the lexer itself leaves Parse.
    void Parse(ElementBuilderImpl& element, const SDF::Obj& da, SDF::Obj* first, SDF::Obj* second);

    // The name (without the slash) and size of the last Tf; empty and 0 before any.
    const std::string& GetFontName() const { return m_font_name; }
    double GetFontSize() const { return m_font_size; }

    // Removes every font selection ("/Name size Tf") from a default-appearance string, so
    // that the rest (its colours) can follow a font the caller chose, and pads the string
    // with a blank at each end. A " Tf" with no name before it (no "/" anywhere) stops the
    // stripping: what is left is kept as it is.
    static void StripFontOperator(std::string& da);

private:
    void Execute(const char* op, ElementBuilderImpl& element, ContentResources& resources);

    std::string m_font_name;
    double m_font_size = 0;
};

} // namespace plx::PDF

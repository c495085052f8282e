#pragma once

#include "PDF/Font/SimpleFont.h"

namespace plx::PDF::Fnt {

// What reads the text of a simple font whose dictionary the factory refuses (a non-standard
// font without descriptor, /FirstChar or /LastChar beyond 255, a /Widths or /Differences
// element of the wrong kind, a Type 3 font without /Widths): the standard font that the
// dictionary's name suggests, else Helvetica, with that font's metrics and outlines. The
// dictionary's encoding (damaged /Differences elements passed over) and its /ToUnicode
// still give each code its Unicode; its descriptor, program and widths are not read.
//
// The kind is Type 1; GetName is the dictionary's own /BaseFont and GetStandIn the standard
// font that stands in.
class StandInFont : public SimpleFont {
public:
    explicit StandInFont(SDF::Obj* font_dict);
    ~StandInFont() override;

    Font::Type GetType() const override { return Font::e_Type1; }
    Font::Base14Type GetStandIn() const { return m_base14_type; }
};

} // namespace plx::PDF::Fnt

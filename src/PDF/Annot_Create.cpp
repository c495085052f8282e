/*
 * Turns a subtype, given as a code or a name, into a handle object of the matching class. A name
 * is first mapped to its code, and the code then indexes a constant table of maker functions.
 * Codes that the table does not cover, or covers with a null row, end in a plain Annot, so
 * creation by code has a result for every integer.
 */
#include "PDF/Annot.h"

#include <iterator>

#include "Common/EnumNameMappers.h"
#include "PDF/Annots/Caret.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Annots/FileAttachment.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Annots/TextMarkups.h"
#include "PDF/Annots/Ink.h"
#include "PDF/Annots/Line.h"
#include "PDF/Annots/Link.h"
#include "PDF/Annots/Movie.h"
#include "PDF/Annots/PolyLine.h"
#include "PDF/Annots/Polygon.h"
#include "PDF/Annots/Popup.h"
#include "PDF/Annots/Redaction.h"
#include "PDF/Annots/RubberStamp.h"
#include "PDF/Annots/Screen.h"
#include "PDF/Annots/Sound.h"
#include "PDF/Annots/Text.h"
#include "PDF/Annots/Watermark.h"
#include "PDF/Annots/Widget.h"

namespace plx::PDF {

namespace {

using Maker = std::unique_ptr<Annot> (*)(SDF::Obj*);

// Every instantiation has the same signature, which lets makers of different classes share one
// table. The result converts to a pointer to the base, whose virtual destructor later destroys the
// right class.
template <class Kind> std::unique_ptr<Annot> Make(SDF::Obj* dict) {
    return std::make_unique<Kind>(dict);
}

// The class of each subtype code, one row per code; a null row makes a plain Annot.
constexpr Maker kMakers[] = {
    Make<Annots::Text>,           // 0 Text
    Make<Annots::Link>,           // 1 Link
    Make<Annots::FreeText>,       // 2 FreeText
    Make<Annots::Line>,           // 3 Line
    Make<Annots::Square>,         // 4 Square
    Make<Annots::Circle>,         // 5 Circle
    Make<Annots::Polygon>,        // 6 Polygon
    Make<Annots::PolyLine>,       // 7 PolyLine
    Make<Annots::Highlight>,      // 8 Highlight
    Make<Annots::Underline>,      // 9 Underline
    Make<Annots::Squiggly>,       // 10 Squiggly
    Make<Annots::StrikeOut>,      // 11 StrikeOut
    Make<Annots::RubberStamp>,    // 12 Stamp
    Make<Annots::Caret>,          // 13 Caret
    Make<Annots::Ink>,            // 14 Ink
    Make<Annots::Popup>,          // 15 Popup
    Make<Annots::FileAttachment>, // 16 FileAttachment
    Make<Annots::Sound>,          // 17 Sound
    Make<Annots::Movie>,          // 18 Movie
    Make<Annots::Widget>,         // 19 Widget
    Make<Annots::Screen>,         // 20 Screen
    nullptr,                      // 21 PrinterMark
    nullptr,                      // 22 TrapNet
    Make<Annots::Watermark>,      // 23 Watermark
    nullptr,                      // 24 3D
    Make<Annots::Redaction>,      // 25 Redact
    nullptr,                      // 26 Projection
    nullptr,                      // 27 RichMedia
};
// Ties the row count to the codes below e_Unknown: a code added there without a row stops the
// build. The order of the rows is not checked, so a new row must stand at the index equal to its
// code.
static_assert(std::size(kMakers) == Annot::e_Unknown);

} // namespace

std::unique_ptr<Annot> Annot::Create(int32_t type, SDF::Obj* dict) {
    // The range tests must come before the lookup. Code 21 is in range but has a null row, and
    // code 28 equals the table size; both fall through to the plain Annot.
    if (type >= 0 && type < static_cast<int32_t>(std::size(kMakers)) && kMakers[type])
        return kMakers[type](dict);
    return std::make_unique<Annot>(dict);
}

std::unique_ptr<Annot> Annot::Create(const char* subtype, SDF::Obj* dict) {
    return Create(AnnotTypeNames().GetType(subtype), dict);
}

} // namespace plx::PDF

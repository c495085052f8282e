/*
 * Creates page elements one at a time by driving a single ElementBuilderImpl. The Create functions
 * that answer an element clear it, apply their change and return that same object, so a result
 * must be used before the next one is made. Fonts and other state values live in the graphics
 * state and carry over from one element to the next. Paths can also be built in steps: PathBegin,
 * then the segments, then PathEnd.
 */
#include "PDF/ElementBuilder.h"

#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/EllipticalArc.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/Str.h"

namespace plx::PDF {

ElementBuilder::ElementBuilder() : mp_impl(new ElementBuilderImpl()) {
    mp_impl->Reset(nullptr);
}

// Elements handed out earlier are this same object, so their pointers end with the builder.
ElementBuilder::~ElementBuilder() {
    delete mp_impl;
}

Element* ElementBuilder::CreateTextBegin() {
    mp_impl->ResetElement();
    mp_impl->BeginText();
    return mp_impl;
}

// The font stays in the state, so the runs that follow can be made with the overloads that take no
// font.
Element* ElementBuilder::CreateTextBegin(const Font& font, double font_size) {
    CreateTextBegin();
    mp_impl->State().SetFont(font, font_size);
    return mp_impl;
}

Element* ElementBuilder::CreateTextEnd() {
    mp_impl->ResetElement();
    mp_impl->EndText();
    return mp_impl;
}

// Does not clear the element: each caller calls ResetElement first. The new string object is
// handed to ShowText together with its ownership.
Element* ElementBuilder::MakeRun(const uint8_t* bytes, uint32_t count) {
    mp_impl->ShowText(SDF::OwnedObj(new SDF::Str(bytes, count)));
    return mp_impl;
}

Element* ElementBuilder::CreateTextRun(const uint8_t* bytes, uint32_t count, const Font& font,
                                       double font_size) {
    mp_impl->ResetElement();
    mp_impl->State().SetFont(font, font_size);
    return MakeRun(bytes, count);
}

// The length is found by the terminating zero, so text with zero bytes needs the overload that
// takes a count.
Element* ElementBuilder::CreateTextRun(const char* text, const Font& font, double font_size) {
    return CreateTextRun(reinterpret_cast<const uint8_t*>(text),
                         static_cast<uint32_t>(std::char_traits<char>::length(text)), font,
                         font_size);
}

Element* ElementBuilder::CreateTextRun(const uint8_t* bytes, uint32_t count) {
    mp_impl->ResetElement();
    return MakeRun(bytes, count);
}

Element* ElementBuilder::CreateTextRun(const UString& text, const Font& font) {
    const bool simple = font.IsSimple();
    const char16_t* units = text.CStr();
    const uint32_t count = static_cast<uint32_t>(text.GetLength());
    // A composite font gets two bytes for each unit, while a simple font reads one byte per code.
    if (!simple) return CreateUnicodeTextRun(units, count);
    std::vector<uint8_t> bytes(count);
    // Just the low byte is kept: U+00E9 becomes E9. Units above U+00FF lose their high byte, so
    // the text should fit the font's single-byte codes.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(units[i] & 0xFF);
    return CreateTextRun(bytes.data(), count);
}

Element* ElementBuilder::CreateUnicodeTextRun(const char16_t* units, uint32_t count) {
    mp_impl->ResetElement();
    std::vector<uint8_t> bytes(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        // High byte first, the order in which two-byte codes are read from a string: U+0416
        // becomes 04 16.
        bytes[2 * i] = static_cast<uint8_t>(units[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] & 0xFF);
    }
    return MakeRun(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

Element* ElementBuilder::CreateUnicodeTextRun(const char16_t* units, uint32_t count,
                                              const Font& font, double font_size) {
    // The font is set before the inner call clears the element, which relies on ResetElement
    // leaving the graphics state alone.
    mp_impl->State().SetFont(font, font_size);
    return CreateUnicodeTextRun(units, count);
}

// Saves the graphics state, so that a font or colour set inside the group is undone by the
// matching CreateGroupEnd.
Element* ElementBuilder::CreateGroupBegin() {
    mp_impl->ResetElement();
    mp_impl->SaveState();
    return mp_impl;
}

Element* ElementBuilder::CreateGroupEnd() {
    mp_impl->ResetElement();
    mp_impl->RestoreState();
    return mp_impl;
}

Element* ElementBuilder::CreateRect(double x, double y, double width, double height) {
    mp_impl->ResetElement();
    mp_impl->Rect(x, y, width, height);
    // A rectangle is a complete path, so it is marked ready at once; a path built in steps waits
    // for PathEnd.
    mp_impl->MarkReady();
    return mp_impl;
}

void ElementBuilder::PathBegin() {
    mp_impl->ResetElement();
}

void ElementBuilder::PathEnd() {
    mp_impl->MarkReady();
}

// Unlike CreateRect, this neither clears the element nor marks it ready: it adds a closed subpath
// to the current path and belongs between PathBegin and PathEnd.
void ElementBuilder::CreateEllipse(double cx, double cy, double rx, double ry) {
    std::vector<double> pts;
    // The arc is given by the corner and size of its bounding box: centre 100 50 with radii 30 and
    // 20 becomes 70 30 60 40.
    EllipticalArcToBezier(cx - rx, cy - ry, 2 * rx, 2 * ry, 0, 360, pts);
    mp_impl->MoveTo(pts[0], pts[1]);
    // The first pair is the start point; after it each curve takes six numbers, two control points
    // and an end point. A list of 26 numbers thus gives four curves.
    for (size_t i = 2; i + 6 <= pts.size(); i += 6)
        mp_impl->CurveTo(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], pts[i + 4], pts[i + 5]);
    mp_impl->ClosePath();
}

void ElementBuilder::PathArcTo(double x, double y, double width, double height, double start,
                               double extent) {
    std::vector<double> pts;
    EllipticalArcToBezier(x, y, width, height, start, extent, pts);
    // Without points there is no start to draw to, so the path stays unchanged.
    if (pts.empty()) return;
    // A line, not a move, joins the current point to the start of the arc, so the arc continues
    // the open subpath.
    mp_impl->LineTo(pts[0], pts[1]);
    for (size_t i = 2; i + 6 <= pts.size(); i += 6)
        mp_impl->CurveTo(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], pts[i + 4], pts[i + 5]);
}

} // namespace plx::PDF

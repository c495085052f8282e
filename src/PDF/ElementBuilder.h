#pragma once

#include <cstdint>

namespace plx {
class UString;
}

namespace plx::PDF {

class Element;
class ElementBuilderImpl;
class Font;

// Makes new page-content elements one at a time: text objects and their runs, rectangles,
// ellipses and elliptical arcs, free-form paths, and the begin and end of saved graphics
// states. The builder owns one element (the content reader's element class) and refills it
// on every operation; the element returned is that one element, valid (and owned by the
// builder) until the next operation. Callers adjust it (graphics state, path flags, text
// matrix) and hand it to an ElementWriter before the next operation.
//
// The element's graphics-state stack lives across operations: attributes set on it stay in
// effect for the following elements, and CreateGroupBegin and CreateGroupEnd nest like q
// and Q. Text bytes are character codes as the font reads them.
//
// A free-form path is PathBegin, then the element's own MoveTo, LineTo, CurveTo, Rect and
// ClosePath mixed with CreateEllipse and PathArcTo, then PathEnd. Used by one thread.
class ElementBuilder {
public:
    ElementBuilder();
    ElementBuilder(const ElementBuilder&) = delete;
    ElementBuilder& operator=(const ElementBuilder&) = delete;
    ~ElementBuilder();

    // BT: identity text matrix, pen and line start at (0, 0).
    Element* CreateTextBegin();
    // The same, with the font and size set in the element's graphics state.
    Element* CreateTextBegin(const Font& font, double font_size);
    // ET.
    Element* CreateTextEnd();

    // A run of the bytes, starting where the previous run of the text object ended. Without
    // a font in the graphics state the element is e_null and not ready.
    Element* CreateTextRun(const uint8_t* bytes, uint32_t count, const Font& font,
                           double font_size);
    Element* CreateTextRun(const char* text, const Font& font, double font_size);
    Element* CreateTextRun(const uint8_t* bytes, uint32_t count);
    // A run of `text` in `font` (consulted, not set): one byte per unit (its low 8 bits) for
    // a simple font, else two bytes per unit, high byte first. An empty font raises "Bad
    // font".
    Element* CreateTextRun(const UString& text, const Font& font);
    // Every unit as two bytes, high byte first, in the current font (or the one given).
    Element* CreateUnicodeTextRun(const char16_t* units, uint32_t count);
    Element* CreateUnicodeTextRun(const char16_t* units, uint32_t count, const Font& font,
                                  double font_size);

    // q: the element's state is saved; Q: restored. With no saved state CreateGroupEnd
    // answers an e_null element that is not ready.
    Element* CreateGroupBegin();
    Element* CreateGroupEnd();

    // A path of one rectangle (x, y, width, height).
    Element* CreateRect(double x, double y, double width, double height);

    // Start and complete a free-form path (see the class comment); the path operations in
    // between go to GetElement(), which is also the finished path.
    void PathBegin();
    void PathEnd();
    // Appends a closed ellipse around (cx, cy) to the path being built.
    void CreateEllipse(double cx, double cy, double rx, double ry);
    // Appends an elliptical arc (see EllipticalArcToBezier) joined by a line from the
    // current point.
    void PathArcTo(double x, double y, double width, double height, double start, double extent);

    // The element itself, for callers that set its fields between operations.
    ElementBuilderImpl& GetElement() const { return *mp_impl; }

private:
    // Makes a run of the string now held by the element.
    Element* MakeRun(const uint8_t* bytes, uint32_t count);

    ElementBuilderImpl* mp_impl;
};

} // namespace plx::PDF

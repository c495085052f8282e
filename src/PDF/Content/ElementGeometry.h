#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Content/CharIterator.h"

namespace plx::PDF {

class Element;
class Font;
class GState;
class Rect;

// Geometry of content elements, shared by every implementation of the Element interface
// (the reader's element and the shadow element). Path coordinates are in user space (before
// the CTM); segment codes are Element::PathSegment values.

// Bounds the points of the path segments [types, types_end) over `count` coordinates: x1 and
// y1 start at 1e300, x2 and y2 at -1e300 and take in every point of a segment (both corners
// of a rectangle). False at once for an empty range, and when a segment needs more
// coordinates than are left (the box then holds what was taken in so far); otherwise true
// when at least one point was taken in.
bool CalcPathBBox(const double* coords, size_t count, double& x1, double& y1, double& x2,
                  double& y2, const uint8_t* types, const uint8_t* types_end);

// True when every segment of the path is horizontal or vertical (rectangles count as such,
// curves never do); false for an empty path and for truncated coordinates.
bool IsRectilinearPath(const double* coords, size_t count, const uint8_t* types, size_t type_count);

// The box of the four corners of (x1, y1, x2, y2) mapped through `m`.
void TransformBoxCorners(const Common::Matrix2D& m, Rect& out, double x1, double y1, double x2,
                         double y2);

// The glyph positions (x, y pairs in text space, the text rise included), the code lengths
// (Type 0 fonts only) and the pen after the run of a text element that starts at
// (start_x, start_y), from its bytes, its position adjustment and the text state of its
// graphics state. `font` is the font of that state, passed by the caller so that no handle
// is copied per run. Returns the advance of the run without the adjustment. Raises "Bad
// font" when the font handle is empty; a Type 0 font reads its codes through its CMap.
// Only the first kMaxRunCodes codes are measured, each taking 16 bytes of positions: `cut`
// tells whether the run had more.
constexpr uint32_t kMaxRunCodes = uint32_t(1) << 20;
double CalcTextRunMetrics(const Element& element, const Font& font, std::vector<double>& positions,
                          std::vector<uint32_t>& code_lengths, double& end_x, double& end_y,
                          double start_x, double start_y, bool& cut);
// An iterator over the codes of a run: one position pair per code, the code lengths (none:
// every code is one byte) and the run's bytes, positioned on the first code.
CharIterator MakeCharIterator(const std::vector<double>& positions,
                              const std::vector<uint32_t>& code_lengths, const uint8_t* text,
                              uint32_t text_len);
// Moves the pen (x, y) by the element's TJ adjustment: along x, scaled by `hscale` (the
// horizontal scale as a factor), in horizontal writing; along y in vertical writing.
void ApplyPosAdjustment(const Element& element, double& x, double& y, const GState& gstate,
                        bool horizontal, double hscale);

// An element that adds to the clipping path: a path with its clip flag, text in a rendering
// mode 4 to 7.
bool IsClippingElement(Element& element);
// An element that puts marks on the page: a stroked or filled path, visible text (every mode
// but 3 and 7), every image, inline image, shading and form.
bool IsPaintingElement(Element& element);

} // namespace plx::PDF

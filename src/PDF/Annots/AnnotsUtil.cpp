/*
 * Converts between the number arrays of an annotation dictionary and the values its classes work
 * with: colours and quadrilaterals. The readers tolerate a missing or mistyped array and report
 * that through their result, while the quadrilateral writer creates or replaces the array as
 * needed. Quadrilateral k occupies entries 8k to 8k + 7.
 */
#include "PDF/Annots/AnnotsUtil.h"

#include <algorithm>
#include <cstdint>

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Point.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::annotdetail {

ColorSpace DeviceColorSpace(int32_t count) {
    switch (count) {
    case 1:
        return ColorSpace::CreateDeviceGray();
    case 3:
        return ColorSpace::CreateDeviceRGB();
    default:
        return ColorSpace::CreateDeviceCMYK();
    }
}

size_t ReadColor(const SDF::Obj* array, ColorValue& color) {
    if (!array || !array->IsArray()) return 0;
    const size_t n = array->Size();
    // Makes room before the numbers are written through the raw data pointer; up to four fit
    // without resizing.
    if (n > 4) color.Resize(static_cast<uint32_t>(n));
    return ReadNumbersUpTo(array, color.Data(), n);
}

namespace {
constexpr size_t kQuadSize = 8;
}

int32_t GetQuadCount(const SDF::Obj* dict) {
    const SDF::Obj* quads = dict->FindObj(SDF::e_QuadPoints);
    if (!quads || !quads->IsArray()) return 1;
    // Division drops an incomplete tail: 20 entries count as 2 quadrilaterals, and an array of 5
    // entries counts as 0, not as the 1 given for a missing array.
    return static_cast<int32_t>(std::min<size_t>(quads->Size() / kQuadSize, INT32_MAX));
}

bool ReadQuad(const SDF::Obj* dict, int32_t index, double* out) {
    const SDF::Obj* quads = dict->FindObj(SDF::e_QuadPoints);
    if (!quads || !quads->IsArray() || quads->Size() < kQuadSize) return false;
    // The sign is tested first because a negative index would become a huge value in the cast to
    // size_t. Index 1 needs at least 16 entries.
    PLX_VERIFY_AS(index >= 0 && kQuadSize * static_cast<size_t>(index) + kQuadSize <= quads->Size(),
                  "false", "index out of bounds.");
    const size_t first = kQuadSize * static_cast<size_t>(index);
    for (size_t k = 0; k < kQuadSize; ++k) out[k] = quads->GetAt(first + k)->GetNumber();
    return true;
}

void WriteQuad(SDF::Obj* dict, int32_t index, const QuadPoint& quad) {
    PLX_VERIFY_AS(index >= 0, "false", "index out of bounds.");
    SDF::Obj* quads = dict->FindObj(SDF::e_QuadPoints);
    if (!quads || !quads->IsArray()) quads = dict->PutArray(SDF::e_QuadPoints);
    // Writing index 2 into an array of 8 entries pads it to 24, which leaves quadrilateral 1 all
    // zeros.
    const size_t first = kQuadSize * static_cast<size_t>(index);
    while (quads->Size() < first + kQuadSize) quads->PushBackNumber(0);
    const double values[kQuadSize] = {quad.p1.x, quad.p1.y, quad.p2.x, quad.p2.y,
                                      quad.p3.x, quad.p3.y, quad.p4.x, quad.p4.y};
    for (size_t k = 0; k < kQuadSize; ++k) quads->GetAt(first + k)->SetNumber(values[k]);
}

} // namespace plx::PDF::annotdetail

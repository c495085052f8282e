#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Common/Matrix2D.h"
#include "Image/Bitmap.h"
#include "PDF/Content/CharIterator.h"
#include "PDF/Image/ImageBase.h"

namespace plx {
class UString;
}
namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class FormXObj;
class GState;
class Rect;
class Shading;
class StructElement;

// One item of page content as the content reader hands it out: a path with its painting, a
// text run, an image, a shading, a form XObject, the begin or end of a text object or of a
// saved graphics state, or a marked-content tag. Every consumer (the text extractor, the
// front end, element writers) reads elements through this interface; ElementBuilderImpl
// is the reader's element and ShadowElement an overlay over one.
//
// An element is also an image view (ImageBase), answered for e_image and e_inline_image.
// Text positions (pen, line start, glyph positions) are in text space, before the text
// matrix and the CTM; path coordinates are in user space, before the CTM.
//
// Pointers and references answered are valid until the element is refilled (the reader's
// next Next, End or Begin); objects are borrowed from the document.
class Element : public ImageBase {
public:
    enum Type : int32_t {
        e_null = 0,
        e_path = 1,
        e_text_begin = 2,
        e_text = 3,
        e_text_new_line = 4,
        e_text_end = 5,
        e_image = 6,
        e_inline_image = 7,
        e_shading = 8,
        e_form = 9,
        e_group_begin = 10,
        e_group_end = 11,
        e_marked_content_begin = 12,
        e_marked_content_end = 13,
        e_marked_content_point = 14,
    };
    // Path segment codes and the coordinates each adds: moveto and lineto x y; curveto
    // x1 y1 x2 y2 x3 y3; conicto x1 y1 x2 y2 (read, never produced); rect x y width height;
    // closepath none.
    enum PathSegment : uint8_t {
        e_moveto = 1,
        e_lineto = 2,
        e_cubicto = 3,
        e_conicto = 4,
        e_rect = 5,
        e_closepath = 6,
    };

    // Shared bodies of the image view.
    SDF::Obj* GetMask() const override;
    SDF::Obj* GetSoftMask() const override;
    SDF::Obj* GetSDFObj() const override { return GetXObject(); }

    // Whether the image names its colour space: false for a mask and for an inline image
    // without /CS, for which GetImageColorSpace answers a default or raises.
    virtual bool HasImageColorSpace() const = 0;

    virtual Type GetType() const = 0;
    virtual GState* GetGState() const = 0;
    virtual const Common::Matrix2D& GetCTM() const = 0;
    // The box of the element in page space (after the CTM): paths from their points and
    // stroke, text from the font's metrics, images the unit square, shadings and forms their
    // /BBox. False when the element has no box; for text the rectangle is then untouched.
    // Text fails with "Bad font" when the state has no font.
    virtual bool GetBBox(Rect& box) const;
    // The structure element that the marked content around the element names by /MCID.
    virtual StructElement GetParentStructElement() const = 0;
    // /MCID of the marked content's properties, or -1.
    virtual int32_t GetStructMCID() const = 0;
    virtual bool IsOCVisible() const = 0;

    virtual bool IsClippingPath() const = 0;
    // Paths: their painting; text: by the rendering mode.
    virtual bool IsStroked() const = 0;
    virtual bool IsFilled() const = 0;
    // Set: non-zero winding rule; clear: even-odd.
    virtual bool IsWindingFill() const = 0;
    virtual bool IsClipWindingFill() const = 0;
    // The segment codes and coordinates (null when empty) and their counts.
    virtual const uint8_t* GetPathTypes() const = 0;
    virtual int32_t GetPathTypesCount() const = 0;
    virtual const double* GetPathPoints() const = 0;
    virtual int32_t GetPathPointCount() const = 0;
    virtual void SetPathClip(bool clip) = 0;
    virtual void SetPathStroke(bool stroke) = 0;
    virtual void SetPathFill(bool fill) = 0;
    virtual void SetWindingFill(bool winding) = 0;
    virtual void SetClipWindingFill(bool winding) = 0;
    virtual void SetPathPoints(const double* points, int32_t count) = 0;
    virtual void SetPathTypes(const uint8_t* types, int32_t count) = 0;

    // The image or form XObject, or the shading dictionary; null for other elements.
    virtual SDF::Obj* GetXObject() const = 0;
    virtual void SetXObject(SDF::Obj* xobject) = 0;
    // The image as a bitmap, owned by the caller: an inline image from its own samples, any
    // other element from its XObject read as an image (image_conv::CreateBitmap). Null when
    // `cancel` (which another thread may set) was found set before a row. Raises what the
    // image view and the conversion raise ("Bad cs", "Invalid image bits per component").
    virtual std::unique_ptr<Img::Bitmap>
    GetBitmap(const std::atomic<bool>* cancel = nullptr) const = 0;

    // The run's text through the font's Unicode mapping. "Bad font" without a font.
    virtual UString GetTextString() const;
    // The bytes (character codes) of the run.
    virtual const uint8_t* GetTextData() const = 0;
    virtual uint32_t GetTextDataSize() const = 0;
    virtual const Common::Matrix2D& GetTextMatrix() const = 0;
    // The run's character codes with their positions; equal to the end iterator when there
    // is none. Valid until the element is refilled.
    virtual CharIterator GetCharIterator() const = 0;
    virtual CharIterator GetCharIteratorEnd() const = 0;
    // The advance of the run, without the position adjustment before it.
    virtual double GetTextLength() const = 0;
    // The TJ adjustment before the run, in thousandths of text space.
    virtual double GetPosAdjustment() const = 0;
    virtual void GetNewTextLineOffset(double& x, double& y) const = 0;
    // True for the first run after a Tm.
    virtual bool HasTextMatrix() const = 0;
    virtual void SetTextData(const uint8_t* data, uint32_t size) = 0;
    // Every UTF-16 unit as two bytes, high byte first; the font is not consulted.
    virtual void SetTextString(const UString& text);
    virtual void SetTextMatrix(const Common::Matrix2D& mtx);
    virtual void SetTextMatrix(double a, double b, double c, double d, double h, double v) = 0;
    virtual void SetPosAdjustment(double adjustment) = 0;
    // The pen after and before the run, in text space.
    virtual void GetTextEndPoint(double& x, double& y) const = 0;
    virtual void GetTextStartPoint(double& x, double& y) const = 0;
    // Recomputes the glyph positions, code lengths, end point and length of the run.
    virtual void UpdateTextMetrics() = 0;
    virtual void SetNewTextLineOffset(double x, double y) = 0;

    virtual Shading GetShading() const = 0;
    virtual SDF::Obj* GetMCPropertyDict() const = 0;
    // The tag (a name) of marked content.
    virtual SDF::Obj* GetMCTag() const = 0;
    virtual SDF::Obj* GetContentObj() const { return GetXObject(); }
    // The form view of an e_form element; raises "Not an e_form" for any other.
    virtual FormXObj GetFormXObj() const = 0;
};

} // namespace plx::PDF

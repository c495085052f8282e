#pragma once

#include <cstdint>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ColorValue.h"
#include "PDF/Content/DefaultColorSpaces.h"
#include "PDF/Element.h"
#include "PDF/Font.h"
#include "PDF/Content/FormXObj.h"
#include "PDF/Content/GStateStack.h"
#include "SDF/Objects/OwnedObj.h"
#include "SDF/Read/FlatArray.h"

namespace plx::Filters {
class FilterReader;
}

namespace plx::PDF {

class GStateImpl;

// The content reader's element: one instance per content level (page, form, pattern, soft
// mask, Type 3 glyph), refilled by the operator dispatcher for every element of the level,
// so that reading allocates per element only for objects taken over from the operand stack.
// It owns its graphics-state stack, whose current state is the element's graphics state.
//
// The operator operations return the reader's one convention: false when the element is
// complete and ready to be handed out (ElementReady), true when reading goes on.
//
// Objects given as plain pointers are borrowed from the document; objects given as OwnedObj
// are taken over. Used by one thread at a time.
class ElementBuilderImpl final : public Element {
public:
    // Reading levels of q nesting kept as states; deeper q operators are counted (and their
    // Q matched) without saving a state, so that a hostile stream of q cannot exhaust
    // memory.
    static constexpr size_t kMaxSavedStates = 4096;
    // Inline-image sample bytes accepted for one image; a larger size is refused before
    // any byte is read.
    static constexpr uint64_t kMaxInlineImageBytes = uint64_t(1) << 26;
    // Segments that one path may hold (up to 49 bytes each); the segments past them are
    // dropped, so that a content of a few hundred kilobytes cannot ask for gigabytes.
    static constexpr size_t kMaxPathSegments = size_t(1) << 21;
    // A bound on what one element may hold, met while it was built (what lay past it is
    // dropped): a path's segments or a text run's codes (kMaxRunCodes).
    enum BoundMet : uint8_t { e_bound_none, e_bound_path_segments, e_bound_run_codes };

    ElementBuilderImpl();
    ElementBuilderImpl(const ElementBuilderImpl&) = delete;
    ElementBuilderImpl& operator=(const ElementBuilderImpl&) = delete;
    ~ElementBuilderImpl() override;

    // Level setup. Reset starts a content level: the state stack holds one copy of `parent`
    // (a default state when null), no element is pending and the defaults are the device
    // spaces.
    void Reset(const GStateImpl* parent);
    // Prepares the element for the next operator; a TJ array or a pending new line may
    // complete it at once.
    void ResetElement();
    bool ElementReady() const { return m_ready; }
    // The bound met since the last call, if any; the next call answers e_bound_none.
    BoundMet TakeBoundMet() {
        const BoundMet met = m_bound_met;
        m_bound_met = e_bound_none;
        return met;
    }
    // Marks a path built by a caller (rather than by the paint operators) complete.
    void MarkReady() { m_ready = true; }
    GStateImpl& State() const { return *m_gstates.GetCurrent(); }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetLevelMatrix(const Common::Matrix2D& mtx) { m_level_matrix = mtx; }
    const Common::Matrix2D& GetLevelMatrix() const { return m_level_matrix; }
    void SetLevelKind(int32_t kind) { m_level_kind = kind; }
    int32_t GetLevelKind() const { return m_level_kind; }
    void SetParentLevel(int32_t level) { m_parent_level = level; }
    int32_t GetParentLevel() const { return m_parent_level; }
    void SetStructParents(SDF::Obj* entry) { mp_struct_parents = entry; }
    bool IsInText() const { return m_in_text; }
    void SetInText(bool in_text) { m_in_text = in_text; }

    // Default colour spaces of the level.
    const DefaultColorSpaces& GetDefaults() const { return m_defaults; }
    // Makes `cs`, built from `obj`, the default for `device` and replaces that device space in
    // the current graphics state (in place: nothing is listed, the colours stay).
    void SetDefaultColorSpace(ColorSpace::Type device, ColorSpace cs, SDF::Obj* obj);
    void SetDefaultRGBColorSpace(ColorSpace cs, SDF::Obj* obj);
    void SetDefaultCMYKColorSpace(ColorSpace cs, SDF::Obj* obj);
    void SetDefaultGrayColorSpace(ColorSpace cs, SDF::Obj* obj);
    // The default in force for a device space (or its device base or alternate).
    void ApplyDefaultColorSpace(ColorSpace& cs) const;

    // Graphics-state operators.
    bool SaveState();    // q
    bool RestoreState(); // Q
    bool ConcatCTM(double a, double b, double c, double d, double e, double f);
    bool SetStrokeColorSpaceRes(ColorSpace cs);
    bool SetFillColorSpaceRes(ColorSpace cs);
    bool SetStrokeColorSpaceObj(SDF::OwnedObj cs_obj);
    bool SetFillColorSpaceObj(SDF::OwnedObj cs_obj);
    bool SetStrokeGray(double g);
    bool SetFillGray(double g);
    bool SetStrokeRGB(double r, double g, double b);
    bool SetFillRGB(double r, double g, double b);
    bool SetStrokeCMYK(double c, double m, double y, double k);
    bool SetFillCMYK(double c, double m, double y, double k);
    // SC and sc with one, three or four components, stored as given.
    bool SetStrokeComponents(const double* values, uint32_t n);
    bool SetFillComponents(const double* values, uint32_t n);
    // SCN and scn: the colour of `n` components.
    bool SetStrokeColor(const ColorValue& color);
    bool SetFillColor(const ColorValue& color);
    // A pattern selected at content level `level`, with the components before its name.
    bool SetStrokePattern(SDF::Obj* pattern, const ColorValue& color, int32_t level);
    bool SetFillPattern(SDF::Obj* pattern, const ColorValue& color, int32_t level);
    // The white of a pattern whose cell is being read (the pattern may not paint itself).
    bool SetStrokeOpenPattern();
    bool SetFillOpenPattern();
    // Applies an ExtGState dictionary; what comes before a failing entry stays applied.
    bool ApplyExtGState(SDF::Obj* ext_gstate);

    // Text operators.
    bool BeginText(); // BT
    bool EndText();   // ET
    bool SetTextFont(const Font& font, double size);
    bool ShowText(SDF::OwnedObj str);
    bool ShowTextArray(SDF::OwnedObj array);
    // The same for an array read without objects; its entries are taken over (`array` is
    // left with whatever the builder held before).
    bool ShowTextArray(SDF::FlatArray& array);
    bool NextLineShowText(SDF::OwnedObj str);
    bool NextLineShowTextSpaced(SDF::OwnedObj str, double aw, double ac);
    bool MoveTextPosition(double tx, double ty);
    bool MoveTextPositionSetLeading(double tx, double ty);
    bool NextLine();
    bool SetTextAndLineMatrix(double a, double b, double c, double d, double e, double f);

    // Path operators.
    bool MoveTo(double x, double y);
    bool LineTo(double x, double y);
    bool CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    bool CurveToV(double x2, double y2, double x3, double y3);
    bool CurveToY(double x1, double y1, double x3, double y3);
    bool Rect(double x, double y, double w, double h);
    bool ClosePath();
    bool ClosePathElement();
    bool ClosePathElementEvenOdd();
    // S, s (after ClosePath), f, F, f*, B, B*, n: completes the path.
    bool PaintPath(bool stroke, bool fill, bool winding);
    bool PaintNoPath(); // n
    // W, W*.
    bool SetClip(bool winding);

    // Marked content: the tag and inline properties are taken over; `res_props` are
    // properties found in the resources (borrowed). Either may be null.
    bool SetMarkedContentBegin(SDF::OwnedObj tag, SDF::OwnedObj props, SDF::Obj* res_props);
    bool SetMarkedContentPoint(SDF::OwnedObj tag, SDF::OwnedObj props, SDF::Obj* res_props);
    bool SetMarkedContentEnd();

    // Do: an image or form element for the XObject (false), or none (true) for another
    // subtype or a PostScript form. A missing /Subtype is added to the dictionary.
    bool SetXObjectElement(SDF::Obj* xobject);
    // sh: a shading element.
    bool SetShadingElement(SDF::Obj* shading);
    // The inline image of BI ... ID: its samples are read from `source`, at most the image's
    // byte count, growing the buffer only as bytes arrive; data that ends early leaves the
    // image with the bytes it had (GetImageDataSize counts those). The colour space and
    // decode array are borrowed when given, else the owned ones are taken.
    // Raises "Image is too large" past kMaxInlineImageBytes (ImageByteCount).
    bool SetInlineImage(int32_t width, int32_t height, int32_t bpc, int32_t num_comps,
                        Filters::FilterReader& source, SDF::Obj* cs, SDF::OwnedObj owned_cs,
                        SDF::Obj* decode, SDF::OwnedObj owned_decode, bool image_mask,
                        bool interpolate, int32_t intent);
    // BX, EX.
    void BeginCompatibility() { ++m_compat_depth; }
    void EndCompatibility() { --m_compat_depth; }

    // Element
    std::unique_ptr<Filters::Filter> GetImageData() const override;
    uint32_t GetImageDataSize() const override;
    ColorSpace GetImageColorSpace() const override;
    bool HasImageColorSpace() const override;
    int32_t GetImageWidth() const override;
    int32_t GetImageHeight() const override;
    SDF::Obj* GetDecodeArray() const override;
    int32_t GetBitsPerComponent() const override;
    int32_t GetComponentNum() const override;
    bool IsImageMask() const override;
    bool IsImageInterpolate() const override;
    int32_t GetImageRenderingIntent() const override;

    Type GetType() const override { return m_element_type; }
    GState* GetGState() const override;
    const Common::Matrix2D& GetCTM() const override;
    StructElement GetParentStructElement() const override;
    int32_t GetStructMCID() const override;
    bool IsOCVisible() const override { return m_visible; }

    bool IsClippingPath() const override { return m_clip; }
    bool IsStroked() const override;
    bool IsFilled() const override;
    bool IsWindingFill() const override { return m_winding_fill; }
    bool IsClipWindingFill() const override { return m_clip_winding_fill; }
    const uint8_t* GetPathTypes() const override;
    int32_t GetPathTypesCount() const override;
    const double* GetPathPoints() const override;
    int32_t GetPathPointCount() const override;
    void SetPathClip(bool clip) override { m_clip = clip; }
    void SetPathStroke(bool stroke) override { m_stroke = stroke; }
    void SetPathFill(bool fill) override { m_fill = fill; }
    void SetWindingFill(bool winding) override { m_winding_fill = winding; }
    void SetClipWindingFill(bool winding) override { m_clip_winding_fill = winding; }
    void SetPathPoints(const double* points, int32_t count) override;
    void SetPathTypes(const uint8_t* types, int32_t count) override;

    SDF::Obj* GetXObject() const override;
    void SetXObject(SDF::Obj* xobject) override;
    std::unique_ptr<Img::Bitmap>
    GetBitmap(const std::atomic<bool>* cancel = nullptr) const override;

    const uint8_t* GetTextData() const override;
    uint32_t GetTextDataSize() const override;
    const Common::Matrix2D& GetTextMatrix() const override { return m_text_matrix; }
    CharIterator GetCharIterator() const override;
    CharIterator GetCharIteratorEnd() const override { return CharIterator(); }
    double GetTextLength() const override { return m_text_length; }
    double GetPosAdjustment() const override { return m_pos_adjustment; }
    void GetNewTextLineOffset(double& x, double& y) const override;
    bool HasTextMatrix() const override { return m_has_text_matrix; }
    void SetTextData(const uint8_t* data, uint32_t size) override;
    using Element::SetTextMatrix;
    void SetTextMatrix(double a, double b, double c, double d, double h, double v) override;
    void SetPosAdjustment(double adjustment) override { m_pos_adjustment = adjustment; }
    void GetTextEndPoint(double& x, double& y) const override;
    void GetTextStartPoint(double& x, double& y) const override;
    void UpdateTextMetrics() override;
    void SetNewTextLineOffset(double x, double y) override;

    Shading GetShading() const override;
    SDF::Obj* GetMCPropertyDict() const override { return mp_props; }
    SDF::Obj* GetMCTag() const override { return mp_tag; }
    FormXObj GetFormXObj() const override;

private:
    bool Ready(Type type) {
        m_element_type = type;
        m_ready = true;
        return false;
    }
    bool BeginTextRun(SDF::Obj* str);
    bool StartTextArray();
    bool NextTextArrayRun();
    // The text of the current run is the string object `str` (null: none).
    void SetObjectRun(SDF::Obj* str) {
        mp_cur_string = str;
        m_flat_run = false;
    }
    void EnsurePathStart();
    // True while the path has room for one more segment (kMaxPathSegments).
    bool PathHasRoom() {
        if (m_path_types.size() < kMaxPathSegments) [[likely]]
            return true;
        m_bound_met = e_bound_path_segments;
        return false;
    }
    void ClearPath();
    bool SetMarkedContent(Type type, SDF::OwnedObj tag, SDF::OwnedObj props, SDF::Obj* res_props);
    // G/g, RG/rg, K/k: the device space's default, the operands clamped to 0..1.
    bool SetDeviceColor(bool stroke, ColorSpace::Type device, const double* values, uint32_t n);
    // The colour buffer: `n` components as given, the slots beyond them 0.
    void FillColorBuffer(const double* values, uint32_t n);
    bool SetColorSpaceObj(bool stroke, SDF::OwnedObj cs_obj);
    bool SetColorSpaceRes(bool stroke, ColorSpace cs);
    bool SetPattern(bool stroke, SDF::Obj* pattern, const ColorValue& color, int32_t level);
    void ApplyBlendMode(SDF::Obj* value, SDF::Obj* dict, int32_t issue_level);

    GStateStack m_gstates;
    Type m_element_type = e_null;
    bool m_ready = false;
    bool m_visible = true;
    BoundMet m_bound_met = e_bound_none;
    std::vector<uint8_t> m_inline_data;
    ColorValue m_color; // scratch of the colour operators
    std::vector<uint8_t> m_path_types;
    std::vector<double> m_points; // path coordinates, or the glyph positions of a run
    // Path: current point and subpath start; text: pen after and before the run.
    double m_cur_x = -999, m_cur_y = -999;
    double m_start_x = -999, m_start_y = -999;
    bool m_clip = false, m_stroke = false, m_fill = false;
    bool m_winding_fill = false, m_clip_winding_fill = false;
    SDF::Obj* mp_xobject = nullptr;
    Common::Matrix2D m_level_matrix;
    int32_t m_level_kind = 3;
    int32_t m_parent_level = -1;
    Common::Matrix2D m_text_matrix;
    double m_line_x = -999, m_line_y = -999;
    bool m_in_text = false;
    bool m_pending_show = false;
    double m_new_line_x = -999, m_new_line_y = -999;
    double m_pos_adjustment = -999;
    double m_carried_adjustment = 0;
    SDF::OwnedObj mp_text_obj;
    // The current run's text: a string entry of m_tj (m_flat_run) or a string object.
    SDF::Obj* mp_cur_string = nullptr;
    const uint8_t* mp_flat_bytes = nullptr;
    size_t m_flat_size = 0;
    bool m_flat_run = false;
    SDF::FlatArray m_tj; // the array a TJ shows, run by run
    size_t m_tj_count = 0, m_tj_index = 0;
    double m_text_length = -999;
    std::vector<uint32_t> m_code_lengths;
    bool m_has_text_matrix = false;
    int32_t m_inline_width = -1, m_inline_height = -1, m_inline_bpc = -1, m_inline_comps = -1;
    SDF::Obj* mp_inline_cs = nullptr;
    SDF::Obj* mp_inline_decode = nullptr;
    SDF::OwnedObj mp_owned_decode;
    SDF::OwnedObj mp_owned_cs;
    bool m_inline_mask = false, m_inline_interpolate = false;
    int32_t m_inline_intent = 4;
    SDF::OwnedObj mp_owned_tag;
    SDF::OwnedObj mp_owned_props;
    SDF::Obj* mp_props = nullptr;
    SDF::Obj* mp_tag = nullptr;
    SDF::Obj* mp_struct_parents = nullptr;
    FormXObj m_form;
    DefaultColorSpaces m_defaults;
    uint8_t m_compat_depth = 0;
    size_t m_unsaved_q = 0; // q operators past kMaxSavedStates not yet matched by Q
};

} // namespace plx::PDF

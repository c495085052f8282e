#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Matrix2D.h"
#include "PDF/Page.h"

namespace plx::Img {
class Bitmap;
}
namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

struct CharIterator;
class Element;
class GState;
class GStateImpl;
class OCContext;

// An iterator over the ids of a graphics state's change list (GState::Attribute), newest
// first; the end iterator stands at GState::e_null. Valid while the state is unchanged.
class GStateChangeIterator {
public:
    GStateChangeIterator() = default;
    GStateChangeIterator(const GStateImpl* state, int32_t id) : mp_state(state), m_id(id) {}

    int32_t operator*() const { return m_id; }
    GStateChangeIterator& operator++();
    bool operator==(const GStateChangeIterator& other) const { return m_id == other.m_id; }

private:
    const GStateImpl* mp_state = nullptr;
    int32_t m_id = 36;
};

// The content reader: hands out the elements of a page's content, or of any content stream
// with resources, one at a time; nested levels (forms, transparency groups, soft-mask
// groups, tiling patterns, Type 3 glyph procedures) are entered on request and left with
// End.
//
// Calling order: Begin; Next until it answers null, entering nested levels where wanted and
// leaving each with End; End for the outermost level (true). A further Begin may follow.
// An element handed out stays owned by the reader and is valid until the next Next, End or
// Begin.
class IElementReader {
public:
    virtual ~IElementReader();

    // The next complete element of the current level, or null at its end. Raises what the
    // operators raise (a missing XObject, a malformed operand, ...); the reader keeps its
    // state and the caller may read on.
    virtual Element* Next() = 0;
    // The element last answered by Next while it is complete, else null.
    virtual Element* Current() = 0;
    // Enters the form of the current e_form element.
    virtual void FormBegin() = 0;
    // Enters the group of the current graphics state's soft mask.
    virtual void SoftMaskBegin(bool ignore_transform) = 0;
    // Enters the fill (or stroke) tiling pattern of `gs`.
    virtual void PatternBegin(GState* gs, bool fill, bool reset_ctm) = 0;
    // Enters the glyph procedure of the character `ch` (its code and position in text space)
    // of the current e_text element of a Type 3 font; `resources` serve a font without
    // /Resources.
    virtual void Type3FontBegin(const CharIterator& ch, SDF::Obj* resources) = 0;
    // Enters the current form as a transparency group.
    virtual void TransparencyGroupBegin() = 0;
    // Leaves the current level: false when an enclosing level is current again, true when
    // the outermost level was closed (or nothing was open).
    virtual bool End() = 0;
    // True when the current e_form element's content is empty.
    virtual bool IsFormEmpty() = 0;

    // Decoded images kept across elements, which the readers of this library do not keep: a
    // reader that does may answer these. By default nothing is kept or found, and the two
    // lookups raise "Not Implemented". Nothing in the library calls them.
    virtual void BeginImageCache() {}
    virtual void EndImageCache() {}
    virtual bool IsImageCached(const Element&) const { return false; }
    virtual void CacheImage(const Element&) {}
    virtual void ClearImageCache() {}
    virtual const Img::Bitmap* GetCachedImage(const Element& image);
    virtual const Img::Bitmap* GetCachedChildMask(const Element& image);

    // The base matrix of the level at which the fill (or stroke) pattern of `gs` was
    // selected; the identity when `gs` is null or its pattern was selected at no open level.
    virtual Common::Matrix2D GetPatternMatrix(GState* gs, bool fill) = 0;

    // The most bytes of decoded images to keep (see above); no effect by default.
    virtual void SetImageCacheLimit(size_t) {}
};

// The content reader of PDF pages and content streams, with the change list of the current
// graphics state.
class IPDFElementReader : public IElementReader {
public:
    // Reads `content_stream` with `resources` (the stream's own /Resources are searched
    // first). Unless `ignore_matrix`, the stream's /Matrix becomes the level's base matrix.
    // `context` (borrowed, may be null) marks elements visible or hidden.
    virtual void Begin(SDF::Obj* content_stream, SDF::Obj* resources = nullptr,
                       OCContext* context = nullptr, bool ignore_matrix = false) = 0;
    // Reads the page's /Contents with its inherited /Resources. Raises "The page is not
    // valid" and, for a /Contents that is neither a stream nor an array, "Bad page".
    virtual void Begin(Page page, OCContext* context = nullptr) = 0;
    // The ids of the attributes set since the change list was last cleared. Each raises
    // "Bad stream" without a current element.
    virtual GStateChangeIterator ChangesBegin() = 0;
    virtual GStateChangeIterator ChangesEnd() = 0;
    virtual bool IsChanged(int32_t attribute) = 0;
    virtual void ClearChangeList() = 0;
    // The bitmap kept for the image XObject `xobject` (see the image cache above), or null.
    virtual const Img::Bitmap* FindCachedImage(const SDF::Obj* xobject) = 0;
};

} // namespace plx::PDF

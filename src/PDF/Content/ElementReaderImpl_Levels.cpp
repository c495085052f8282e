/*
 * Opens the nested content levels of a reader: forms, transparency groups, soft masks, Type 3
 * glyphs and tiling patterns. Each opening method first gathers what it needs from the current
 * element, then pushes resources, calls BeginContentLevel, sets up the new element's state and
 * matrices, and switches the stream to the new input. From BeginContentLevel on, mp_element is the
 * new level's element, so the old one is kept in a local where it is still needed. The kind,
 * parent index and matrix recorded per level are what pattern lookups later use to find the state
 * and base matrix a pattern belongs to.
 */
#include "PDF/Content/ElementReaderImpl.h"

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/MemoryFilter.h"
#include "PDF/Content/CharIterator.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/FormXObj.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Stored as plain integers through SetLevelKind and compared again in FindPatternParentLevel. Type
// 3 glyph levels are recorded as e_form_level, so that walk treats them like forms.
enum LevelKind : int32_t {
    e_pattern_level = 0,
    e_soft_mask_level = 1,
    e_group_level = 2,
    e_form_level = 3,
};

} // namespace

void ElementReaderImpl::EnterInput(std::unique_ptr<Filters::Filter> filter) {
    // Reading resumes right after the operator that led here when the level ends.
    m_stream.Flush();
    m_filters.push_back(std::move(filter));
    SetInput(m_filters.back().get());
    // The flag may still be set from an input that has run out; the new input has not been read
    // yet.
    m_content_end = false;
}

// Counts from the top: at m_depth 3 the current level is index 2 and this answers for index 1.
// FormBegin must therefore call it after BeginContentLevel, or it would answer for the
// grandparent.
Common::Matrix2D ElementReaderImpl::GetParentCTM() const {
    if (m_depth < 2) return Common::Matrix2D();
    return m_elements[static_cast<size_t>(m_depth - 2)]->GetCTM();
}

// Mixes the form's address with all six matrix values. Multiplying before each XOR makes the order
// count, so the same values in other places normally hash differently.
size_t ElementReaderImpl::FormDrawHash::operator()(const FormDraw& draw) const {
    size_t h = std::hash<const void*>()(draw.form);
    const Common::Matrix2D& m = draw.ctm;
    for (double value : {m.m_a, m.m_b, m.m_c, m.m_d, m.m_h, m.m_v})
        h = h * 1000003 ^ std::hash<double>()(value);
    return h;
}

// Applies two bounds: one on forms repeated inside an already repeated form, one on draws of the
// same form with the same matrix. A form seen before but now at a new place has a draw count of 1
// and is still e_copy, because `first` looks at the form alone.
ElementReaderImpl::DrawKind ElementReaderImpl::CountFormDraw(SDF::Obj* form,
                                                             const Common::Matrix2D& ctm) {
    const bool first = m_entered_forms.insert(form).second;
    // The counter moves only for a form entered before, and only while m_copy_depth is set. This
    // bounds nested repetition, where a few forms drawing each other several times multiply.
    // Returning here leaves m_form_draws untouched.
    if (!first && m_copy_depth != 0 && ++m_repeated_copies > kMaxRepeatedCopies) {
        if (m_repeated_copies == kMaxRepeatedCopies + 1)
            AddNote({ContentNote::e_read_around,
                     "Forms drawn more than once draw forms more than " +
                         std::to_string(kMaxRepeatedCopies) +
                         " times over; the copies past these are not read"});
        return e_copy_past_bound;
    }
    // A new key starts at 0, so the first draw counts as 1. With a bound of 3, draws 1 to 3 are
    // read, draw 4 adds the note, and later ones are skipped silently.
    const uint32_t draws = ++m_form_draws[{form, ctm}];
    if (draws <= kMaxFormCopies) return first ? e_first_draw : e_copy;
    if (draws == kMaxFormCopies + 1)
        AddNoteOnce({ContentNote::e_read_around,
                     "The form of object " + std::to_string(ContentNote::ObjectNumber(form)) +
                         " is drawn more than " + std::to_string(kMaxFormCopies) +
                         " times at one place; the copies past these are not read again"});
    return e_copy_past_bound;
}

void ElementReaderImpl::FormBegin() {
    PLX_VERIFY_AS(mp_element && mp_element->ElementReady() &&
                      mp_element->GetType() == Element::e_form && mp_element->GetXObject(),
                  "mp_element && mp_element->ElementReady() && "
                  "mp_element->GetType()==Element::e_form && mp_element->GetXObject()",
                  "Failed to open a Form XObject");
    CheckNesting();
    SDF::Obj* form = mp_element->GetXObject();
    // Everything that can fail on bad data comes before the reader changes.
    const DrawKind draw = CountFormDraw(form, mp_element->GetCTM());
    // A draw past the bounds still opens a level, only with an empty input, so the caller's begin
    // and end calls stay paired.
    std::unique_ptr<Filters::Filter> input = draw == e_copy_past_bound
                                                 ? std::make_unique<Filters::MemoryFilter>(0, true)
                                                 : form->GetDecodedStream();
    SDF::Obj* matrix_obj = form->FindObj(SDF::e_Matrix);
    Common::Matrix2D matrix;
    if (!FormXObj::ReadMatrix(form, matrix)) {
        // Viewers draw such a form untransformed: its text is read where they show it.
        matrix_obj = nullptr;
        AddNoteOnce({ContentNote::e_read_around,
                     "The form of object " + std::to_string(ContentNote::ObjectNumber(form)) +
                         " has a /Matrix that is no matrix; it is read with the identity"});
    }

    ElementBuilderImpl* parent = mp_element;
    m_resources.Push(form->FindObj(SDF::e_Resources));
    BeginContentLevel(&parent->State(), parent, GetStructParentEntry(form), form);
    mp_element->SetLevelKind(e_form_level);
    mp_element->SetParentLevel(m_depth - 2);
    // Only the outermost copy sets this; copies nested in it leave it alone. While it is nonzero,
    // CountFormDraw counts repeated forms against the overall bound.
    if (draw == e_copy && m_copy_depth == 0) m_copy_depth = m_depth;
    // The level matrix is the parent's CTM followed by the form's /Matrix. It is stored apart from
    // the CTM, as the base for patterns set in this level.
    Common::Matrix2D base = GetParentCTM();
    if (matrix_obj) {
        mp_element->ConcatCTM(matrix.m_a, matrix.m_b, matrix.m_c, matrix.m_d, matrix.m_h,
                              matrix.m_v);
        base.Concat(matrix);
    }
    mp_element->SetLevelMatrix(base);
    m_level_matrices.back() = m_level_matrices[m_level_matrices.size() - 2];
    EnterInput(std::move(input));
}

void ElementReaderImpl::TransparencyGroupBegin() {
    FormBegin();
    // FormBegin started the level from the parent's state, so these resets must follow it: they
    // then touch the group's own state and leave the parent's as it was.
    mp_element->SetLevelKind(e_group_level);
    GStateImpl& gs = mp_element->State();
    gs.SetStrokeOpacity(1.0);
    gs.SetFillOpacity(1.0);
    gs.SetSoftMask(nullptr);
    gs.SetBlendMode(1);
}

void ElementReaderImpl::SoftMaskBegin(bool ignore_transform) {
    PLX_VERIFY_AS(mp_element && mp_element->ElementReady(),
                  "mp_element && mp_element->ElementReady()", "Bad stream");
    const SoftMask* smask = mp_element->State().GetSoftMask();
    PLX_VERIFY(smask, "Failed to open a Soft Mask.");
    CheckNesting();
    SDF::Obj* group = smask->GetGroup();
    std::unique_ptr<Filters::Filter> input = group->GetDecodedStream();
    Common::Matrix2D start;
    // With ignore_transform, neither the transform held in the graphics state nor the mask's own
    // matrix takes part in the start matrix.
    if (!ignore_transform) {
        start = mp_element->State().GetSoftMaskTransform();
        start.Concat(smask->GetMatrix());
    }
    SDF::Obj* smask_dict = smask->GetSDFObj();

    ElementBuilderImpl* parent = mp_element;
    m_resources.Push(group->FindObj(SDF::e_Resources));
    // No parent state is passed, unlike in FormBegin, so the start matrix has to be set explicitly
    // below. The level is tied to the mask dictionary, although its content comes from the group.
    BeginContentLevel(nullptr, parent, GetStructParentEntry(group), smask_dict);
    mp_element->SetLevelKind(e_soft_mask_level);
    mp_element->SetParentLevel(m_depth - 2);
    mp_element->State().SetCTM(start);
    mp_element->SetLevelMatrix(start);
    m_level_matrices.back() = m_level_matrices[m_level_matrices.size() - 2];
    EnterInput(std::move(input));
}

void ElementReaderImpl::Type3FontBegin(const CharIterator& ch, SDF::Obj* resources) {
    PLX_VERIFY_AS(mp_element && mp_element->GetType() == Element::e_text,
                  "mp_element && mp_element->GetType()==Element::e_text", "Bad stream");
    CheckNesting();
    ElementBuilderImpl* text = mp_element;
    const GStateImpl& state = text->State();
    const Font& font = state.FontRef();
    PLX_VERIFY(font, "Bad font");
    SDF::Obj* glyph = font.GetType3GlyphStream(ch.m_code);
    if (glyph && IsOpenContent(glyph)) glyph = nullptr; // a glyph that draws itself
    std::unique_ptr<Filters::Filter> input = glyph ? glyph->GetDecodedStream() : nullptr;

    // Builds the glyph-to-page part in order: text matrix, glyph offset, font size with horizontal
    // scale, font matrix. At size 12 and scale 50 the x factor is 12 * 50 / 100 = 6, while y stays
    // 12.
    Common::Matrix2D g = text->GetTextMatrix();
    g.Concat(Common::Matrix2D(1, 0, 0, 1, ch.m_x, ch.m_y));
    const double size = state.GetFontSize();
    g.Concat(Common::Matrix2D(size * state.GetHorizontalScale() / 100, 0, 0, size, 0, 0));
    g.Concat(font.GetType3FontMatrix());

    // The font's own resources win; those passed by the caller serve only a font without any.
    SDF::Obj* font_resources = font.GetImpl()->GetSDFObj()->FindObj(SDF::e_Resources);
    m_resources.Push(font_resources ? font_resources : resources);
    BeginContentLevel(&state, text, nullptr, glyph);
    mp_element->SetLevelKind(e_form_level);
    mp_element->SetParentLevel(m_depth - 2);
    mp_element->State().Concat(g);
    mp_element->SetLevelMatrix(g);
    m_level_matrices.back() = m_level_matrices[m_level_matrices.size() - 2];
    m_stream.Flush();

    if (!input) {
        // Nothing to read: the level is empty, and End closes it as usual.
        m_resources.Pop();
        // With no current element, FormBegin, SoftMaskBegin and Type3FontBegin refuse to open
        // anything from this empty level.
        mp_element = nullptr;
        m_content_end = true;
        return;
    }
    // The glyph is drawn with the colour the text is filled with.
    GStateImpl& gs = mp_element->State();
    const GStateImpl& from = text->State();
    gs.SetStrokeColorSpace(from.GetFillColorSpace());
    // A pattern fill needs the pattern as well as the components; other colour spaces are
    // described by the components alone.
    if (from.GetFillColorSpace().GetType() == ColorSpace::e_pattern)
        gs.SetStrokeColor(from.GetFillPattern(), from.GetFillColor());
    else
        gs.SetStrokeColor(from.GetFillColor());
    // Does what EnterInput does, except for the flush, which has already been made above for both
    // outcomes.
    m_filters.push_back(std::move(input));
    SetInput(m_filters.back().get());
    m_content_end = false;
}

// Finds the level whose state a pattern set in `level` should start from; -1 in `parent` means
// none. A form at level 2 with parent 1 gives parent 1. A soft mask there gives parent 1 and smask
// 2, and PatternBegin then uses no parent state.
void ElementReaderImpl::FindPatternParentLevel(int32_t level, int32_t& parent,
                                               int32_t& smask) const {
    parent = smask = -1;
    int32_t i = level;
    // Each round moves to a lower level, so the walk ends within the depth.
    for (int32_t rounds = 0; rounds <= m_depth; ++rounds) {
        if (i <= 0 || i >= m_depth) return;
        const ElementBuilderImpl& li = *m_elements[static_cast<size_t>(i)];
        const int32_t k = li.GetLevelKind();
        int32_t q = li.GetParentLevel();
        smask = k == e_soft_mask_level ? i : -1;
        // A parent index must be lower than the level's own; otherwise the level just beneath is
        // used.
        if (q >= i) {
            smask = -1;
            q = i - 1;
        }
        if (q < 0) {
            smask = -1;
            return;
        }
        if (k == e_form_level || k == e_soft_mask_level || k == e_group_level) {
            parent = q;
            return;
        }
        // Level i is itself a pattern, so the level it was set in decides: a form or soft mask
        // there ends the walk, anything else continues from that level's parent.
        const ElementBuilderImpl& lq = *m_elements[static_cast<size_t>(q)];
        const int32_t k2 = lq.GetLevelKind();
        const int32_t g = lq.GetParentLevel();
        smask = k2 == e_soft_mask_level ? g : -1;
        if (k2 == e_form_level || k2 == e_soft_mask_level || g < 0) {
            parent = g;
            return;
        }
        smask = -1;
        if (g >= i) return; // a parent index that does not lead down ends the walk
        i = g;
    }
    parent = smask = -1;
}

void ElementReaderImpl::PatternBegin(GState* gs, bool fill, bool reset_ctm) {
    PLX_VERIFY(gs, "Failed to open a Pattern.");
    const PatternColor& pattern = fill ? gs->GetFillPattern() : gs->GetStrokePattern();
    PLX_VERIFY_AS(pattern.GetSDFObj(), "pattern.GetSDFObj()", "Failed to open a Pattern.");
    CheckNesting();
    SDF::Obj* pattern_obj = pattern.GetSDFObj();
    std::unique_ptr<Filters::Filter> input = pattern_obj->GetDecodedStream();
    SDF::Obj* matrix_obj = pattern_obj->FindObj(SDF::e_Matrix);
    const Common::Matrix2D matrix = SDF::MatrixFromObj(matrix_obj);
    const PatternColor::PatternType pattern_type = pattern.GetType();
    // Copies: the state `gs` may belong to an element that the new level resets.
    const ColorSpace pattern_space = fill ? gs->GetFillColorSpace() : gs->GetStrokeColorSpace();
    const ColorValue components = fill ? gs->GetFillColor() : gs->GetStrokeColor();

    // The tag is the index of the level the pattern was set in. One outside the open levels falls
    // back to level 0 without a parent state.
    int32_t level = pattern.GetTag();
    bool with_parent = true;
    if (level < 0 || level >= m_depth) {
        level = 0;
        with_parent = false;
    }
    const GStateImpl* parent_state = nullptr;
    ElementBuilderImpl* parent_element = nullptr;
    bool in_group = false;
    if (with_parent && level != 0 && m_depth >= 2) {
        int32_t p = -1;
        int32_t s = -1;
        FindPatternParentLevel(level, p, s);
        if (p >= 0 && s < 0) {
            parent_element = m_elements[static_cast<size_t>(p)].get();
            parent_state = &parent_element->State();
            in_group = m_elements[static_cast<size_t>(level)]->GetLevelKind() == e_group_level;
        }
    }
    const Common::Matrix2D level_base = m_elements[static_cast<size_t>(level)]->GetLevelMatrix();
    const Common::Matrix2D level_matrix = m_level_matrices[static_cast<size_t>(level)];

    m_resources.Push(pattern_obj->FindObj(SDF::e_Resources));
    BeginContentLevel(parent_state, parent_element, GetStructParentEntry(pattern_obj), pattern_obj);
    PLX_VERIFY(mp_element, "Bad stream");
    mp_element->SetLevelKind(e_pattern_level);
    // Records the level the pattern was set in, not the one beneath as the other methods do;
    // FindPatternParentLevel follows this link for nested patterns.
    mp_element->SetParentLevel(level);
    GStateImpl& state = mp_element->State();
    // The inherited state comes from outside the group, so its opacity and soft mask are cleared
    // as TransparencyGroupBegin does for the group itself.
    if (in_group) {
        state.SetStrokeOpacity(1.0);
        state.SetFillOpacity(1.0);
        state.SetSoftMask(nullptr);
    }
    m_level_matrices.back() = level_matrix;
    if (reset_ctm) {
        state.SetTransform(Common::Matrix2D());
        state.SetCTM(Common::Matrix2D());
        mp_element->SetLevelMatrix(Common::Matrix2D());
    } else {
        // The pattern's matrix applies to the base of the level it was set in, so CTM changes made
        // since then in the content do not move the pattern.
        state.SetTransform(level_base);
        state.SetCTM(level_base);
        Common::Matrix2D base = level_base;
        if (matrix_obj) {
            mp_element->ConcatCTM(matrix.m_a, matrix.m_b, matrix.m_c, matrix.m_d, matrix.m_h,
                                  matrix.m_v);
            base.Concat(matrix);
        }
        mp_element->SetLevelMatrix(base);
    }
    EnterInput(std::move(input));

    // An uncoloured pattern has no colours of its own: the components set along with it, read in
    // the base colour space, serve for both fill and stroke.
    if (pattern_type == PatternColor::e_uncolored_tiling_pattern && pattern_space) {
        const ColorSpace base_space = pattern_space.GetBaseColorSpace();
        if (base_space) {
            state.SetFillColorSpace(base_space);
            state.SetStrokeColorSpace(base_space);
            state.SetFillColor(components);
            state.SetStrokeColor(components);
        }
    }
}

// Gives the base matrix of the pattern's level, without the pattern's own /Matrix. An invalid tag
// gives a default matrix, whereas PatternBegin falls back to level 0.
Common::Matrix2D ElementReaderImpl::GetPatternMatrix(GState* gs, bool fill) {
    if (!gs) return Common::Matrix2D(); // no state selects no pattern
    const PatternColor& pattern = fill ? gs->GetFillPattern() : gs->GetStrokePattern();
    const int32_t level = pattern.GetTag();
    if (level < 0 || level >= m_depth) return Common::Matrix2D();
    return m_elements[static_cast<size_t>(level)]->GetLevelMatrix();
}

} // namespace plx::PDF

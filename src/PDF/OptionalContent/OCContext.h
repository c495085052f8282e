#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The optional-content context that a caller of the content reader may supply: the on/off
// state of the document's optional-content groups, how elements under optional content are
// to be marked (draw mode), and the visibility of content outside it. The reader and its
// operator dispatcher keep the context in step with the nesting of marked content (BDC /OC,
// BMC, EMC) and of XObjects with /OC; content is never dropped, elements only carry the
// decision (Element::IsOCVisible).
//
// Group objects are borrowed from their document and compared by identity (an Indirect
// and its value are the same group). A context is used by one reader at a time.
class OCContext {
public:
    // How elements under optional content are marked.
    enum DrawMode : uint32_t {
        e_visible_oc = 0, // as the groups say
        e_all_on = 1,     // always visible
        e_no_oc = 2,      // every other value: always hidden
    };
    // Marked-content levels kept on the stack; deeper levels are counted but not kept, so
    // that a hostile stream of BMC operators cannot exhaust memory. Their EMCs only
    // uncount them.
    static constexpr size_t kMaxMarkedContentDepth = 4096;

    OCContext() = default;

    // The state of a group; a group never set is OFF.
    void SetState(const SDF::Obj* ocg, bool on);
    bool GetState(const SDF::Obj* ocg) const;
    void SetDrawMode(uint32_t mode) { m_draw_mode = mode; }

    // When `props` is an OCMD or a valid group: stores its visibility in `visible` and
    // answers `props`. Anything else answers null and leaves `visible` alone.
    SDF::Obj* IsVisible(SDF::Obj* props, uint8_t* visible) const;

    // Enters a marked-content level carrying `props` (null: no optional content). Inside
    // hidden content a level stays hidden whatever its own groups say.
    void PushMarkedContent(SDF::Obj* props);
    // Leaves the innermost level; on an empty stack only restores the default visibility.
    void PopMarkedContent();
    // Back to no marked content: empty stack, default visibility, nothing in effect.
    void ResetMarkedContent();

    bool IsCurrentlyVisible() const { return m_visible != 0; }
    bool IsInEffect() const { return m_in_effect != 0; }
    size_t GetMarkedContentDepth() const { return m_stack.size() + m_overflow; }
    // The visibility an element gets now: under optional content as the draw mode says,
    // outside it the default visibility.
    bool GetElementVisibility() const;

private:
    struct Level {
        SDF::Obj* props; // null for a level without optional content
        uint8_t visible; // the visibility after the level was entered
    };
    static const SDF::Obj* Key(const SDF::Obj* ocg);

    std::map<const SDF::Obj*, bool> m_states;
    std::vector<Level> m_stack;
    size_t m_overflow = 0;
    uint8_t m_visible = 1;
    uint8_t m_in_effect = 0;
    uint32_t m_draw_mode = e_visible_oc;
    uint8_t m_default_visible = 1;
};

} // namespace plx::PDF

#pragma once

#include <utility>

namespace plx::PDF {

// One value of a shadow (GStateShadow, ShadowElement) that lies over a source: unset, the
// shadow answers what the source answers; once set, its own copy. A new Overlay assigned over
// it forgets the own copy. A plain value; the source is the shadow's, never the overlay's.
template <typename T> class Overlay {
public:
    bool IsSet() const { return m_set; }
    // The own copy; meaningful only while IsSet.
    const T& Get() const { return m_value; }
    T& Get() { return m_value; }

    void Set(T value) {
        m_value = std::move(value);
        m_set = true;
    }

    // The own copy when set, else `(source->*get)()`: one getter of the source, answered as
    // that getter answers (a reference stays a reference to the answering object).
    template <typename Source, typename R> R Or(Source* source, R (Source::*get)() const) const {
        if (m_set) return m_value;
        return (source->*get)();
    }
    // The same for a getter that is not const.
    template <typename Source, typename R> R Or(Source* source, R (Source::*get)()) {
        if (m_set) return m_value;
        return (source->*get)();
    }

private:
    bool m_set = false;
    T m_value{};
};

} // namespace plx::PDF

// Defines the getter and the setter of one value that `Shadow` keeps in its overlay
// `m_own.own` over the same getter of its source (`mp_source`, a `Source`).
#define PLX_OVERLAID(Shadow, Source, Type, Getter, Setter, own)                                    \
    Type Shadow::Getter() const {                                                                  \
        return m_own.own.Or(mp_source, &Source::Getter);                                           \
    }                                                                                              \
    void Shadow::Setter(Type value) {                                                              \
        m_own.own.Set(value);                                                                      \
    }

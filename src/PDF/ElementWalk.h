#pragma once

#include <cstddef>
#include <limits>
#include <type_traits>

#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// No limit of the walk's own: the reader's bound on nesting holds.
inline constexpr int kNoFormDepthLimit = std::numeric_limits<int>::max();

// Walks the elements of `reader`'s current level in order and enters the form XObjects
// among them: each element goes to visit(Element&, int depth), depth 0 being the level the
// walk starts on; after the visit a form element is read as a nested level (FormBegin, its
// elements, End) while fewer than `max_depth` forms are open. The visitor may read on from
// the reader itself (the runs of a text object, say); the walk goes on with what Next
// answers after that. The element is the reader's, valid as Next says.
//
// Without `form_failed`, whatever the reader or the visitor raises leaves the walk, the
// forms it was in still open (the caller ends or drops the reader). With it, for output that
// goes on past a form that fails: a form that cannot be begun is passed over, and one that
// raises while it is read is ended and told to form_failed(SDF::Obj* form,
// const Common::Exception&), what it gave before being kept; the walk goes on after it.
//
// A visitor that answers a bool ends the whole walk by answering false (before a form it was
// given is entered; the forms the walk is in are ended). The answer is false when the walk
// was ended so, else true.
template <typename Visit, typename FormFailed = std::nullptr_t>
bool WalkElements(ElementReader& reader, Visit&& visit, int max_depth = kNoFormDepthLimit,
                  FormFailed&& form_failed = nullptr, int depth = 0) {
    constexpr bool kPastFailures = !std::is_null_pointer_v<std::decay_t<FormFailed>>;
    while (Element* element = reader.Next()) {
        const bool is_form = element->GetType() == Element::e_form;
        SDF::Obj* form = kPastFailures && is_form ? element->GetXObject() : nullptr;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Element&, int>, bool>) {
            if (!visit(*element, depth)) return false;
        } else {
            visit(*element, depth);
        }
        if (!is_form || depth >= max_depth) continue;
        bool go_on = true;
        if constexpr (kPastFailures) {
            try {
                reader.FormBegin();
            } catch (const Common::Exception&) {
                continue;
            }
            try {
                go_on = WalkElements(reader, visit, max_depth, form_failed, depth + 1);
            } catch (const Common::Exception& e) {
                form_failed(form, e);
            }
        } else {
            reader.FormBegin();
            go_on = WalkElements(reader, visit, max_depth, form_failed, depth + 1);
        }
        reader.End();
        if (!go_on) return false;
    }
    return true;
}

} // namespace plx::PDF

#pragma once

#include <cstdint>
#include <string>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// What a content reader did in place of a damaged part of the content, in words for its
// caller to report: a font read with a stand-in, a content that ended before its end, a
// page that asked for more than a page's budget (PageBudget) and was read only so far, or
// another damaged part read in some other way.
struct ContentNote {
    enum Kind : int32_t {
        e_font_stand_in = 0,  // a font dictionary the factory refuses is read with a stand-in
        e_content_cut = 1,    // a content could not be read on; what followed it is lost
        e_page_cut_short = 2, // the page's budget is spent; text is the budget's reason
        e_read_around = 3,    // a damaged part was read in another way; text names the part
                              // (its kind and object number) and what was done instead
    };
    Kind kind = e_font_stand_in;
    std::string text;

    // The cut of `content` (a form or glyph stream; null for the page's content) for
    // `reason`.
    static ContentNote Cut(const SDF::Obj* content, const std::string& reason);
    // The page's walk ended because its budget is spent (PageBudget::GetReason).
    static ContentNote PageCutShort(const std::string& reason) {
        return {e_page_cut_short, reason};
    }
    // The page's walk ended because memory ran out (std::bad_alloc): what was read before
    // is kept, as for a spent budget.
    static ContentNote OutOfMemory() { return {e_page_cut_short, "more memory than there is"}; }
    // The number of the object that holds `obj`, 0 for an object outside any.
    static uint32_t ObjectNumber(const SDF::Obj* obj);
};

} // namespace plx::PDF

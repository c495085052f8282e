#include "Apps/Glyphcat/TextRunsForm.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Misc.h"
#include "Apps/Glyphcat/OutputBatch.h"
#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/PageBudget.h"
#include "PDF/Page.h"
#include "PDF/Font.h"

namespace glyphcat {
namespace {

using plx::PDF::Element;

void AppendAscii(plx::UString& out, const std::string& bytes) {
    for (char c : bytes) out.PushBack(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

void WriteRunLine(const Element& text, OutputBatch& out) {
    plx::PDF::Rect box;
    text.GetBBox(box);
    const std::string font = text.GetGState()->GetFont().GetName();
    const plx::UString string = text.GetTextString();

    std::string fields;
    AppendDoubleFields(fields, {box.x1, box.y1, std::fabs(box.x2 - box.x1)});
    AppendDouble(fields, std::fabs(box.y2 - box.y1));
    fields += ", \"" + font + "\", , " + std::to_string(string.GetLength()) + ", \"";
    out.AddLine([&](plx::UString& line) {
        AppendAscii(line, fields);
        line += string;
        AppendAscii(line, "\"\n");
    });
}

} // namespace

void WriteTextRun(const Element& text, OutputBatch& out) {
    if (text.GetCharIterator() == text.GetCharIteratorEnd()) return;
    // A run that cannot be read costs that run only, as in the text extractor.
    try {
        WriteRunLine(text, out);
    } catch (const plx::Common::Exception&) {
    }
}

void WriteElementTextRuns(plx::PDF::ElementReader& reader, plx::PDF::PageBudget& budget,
                          OutputBatch& out, std::vector<plx::PDF::ContentNote>& notes) {
    // A form that cannot be entered is passed over; one that cannot be read on loses its
    // rest, not the page. Every element and form entry is taken from the page's budget.
    // As in the text extractor, the runs of text objects are listed, and forms are entered
    // wherever they are drawn, inside a text object too: whether each open level is inside
    // one is kept by depth, a form's content starting outside.
    std::vector<bool> in_text;
    int last_depth = -1;
    plx::PDF::WalkElements(
        reader,
        [&](Element& element, int depth) {
            if (!budget.TakeElement()) return false;
            if (depth > last_depth) {
                in_text.resize(static_cast<size_t>(depth) + 1);
                in_text[static_cast<size_t>(depth)] = false;
            }
            last_depth = depth;
            const Element::Type type = element.GetType();
            if (type == Element::e_text_begin || type == Element::e_text_end)
                in_text[static_cast<size_t>(depth)] = type == Element::e_text_begin;
            if (type == Element::e_text && in_text[static_cast<size_t>(depth)])
                WriteTextRun(element, out);
            if (type == Element::e_form && !budget.TakeFormEntry()) return false;
            return !budget.IsSpent();
        },
        plx::PDF::kNoFormDepthLimit,
        [&](plx::SDF::Obj* form, const plx::Common::Exception& e) {
            notes.push_back(plx::PDF::ContentNote::Cut(form, e.GetMessage()));
        });
}

std::vector<plx::PDF::ContentNote> WritePageTextRuns(const plx::PDF::Page& page, AppOptions& opts) {
    plx::PDF::ElementReader reader;
    reader.Begin(page);
    plx::PDF::PageBudget budget;
    std::vector<plx::PDF::ContentNote> cuts;
    OutputBatch out(opts);
    try {
        WriteElementTextRuns(reader, budget, out, cuts);
        reader.End();
    } catch (const plx::Common::Exception& e) {
        cuts.push_back(plx::PDF::ContentNote::Cut(nullptr, e.GetMessage()));
    } catch (const std::bad_alloc&) {
        cuts.push_back(plx::PDF::ContentNote::OutOfMemory());
    }
    // The lines listed before a content that cannot be read on are written too.
    out.Write();
    if (budget.IsSpent()) cuts.push_back(plx::PDF::ContentNote::PageCutShort(budget.GetReason()));
    std::vector<plx::PDF::ContentNote> notes = reader.GetNotes();
    notes.insert(notes.end(), cuts.begin(), cuts.end());
    return notes;
}

} // namespace glyphcat

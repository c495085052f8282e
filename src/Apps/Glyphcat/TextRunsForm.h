#pragma once

#include <vector>

#include "PDF/Content/ContentNote.h"

namespace plx::PDF {
class Element;
class ElementReader;
class Page;
class PageBudget;
} // namespace plx::PDF

namespace glyphcat {

struct AppOptions;
class OutputBatch;

// The text runs of a page as its content shows them, one line per text-showing operation
// that shows at least one character, without the word and line assembly of the text
// extractor. Each line, written through WriteOutput with the lines around it, is
//   x1, y1, width, height, "font name", , units, "text"
// with the run's box in page space, the font's name as the font gives it (a subset tag
// stays), an empty field, the number of UTF-16 units of the text and the text unescaped.
// Text drawn by form XObjects is listed at any depth (the reader bounds the nesting).
// As in the text extractor, a run that cannot be read costs itself only, a form that cannot
// be entered is passed over, and a content that cannot be read on ends there; the content
// reader's notes (fonts read with stand-ins, contents cut short) come back. A page that
// reads more elements or enters forms more often than a page's budget allows ends there,
// noted as cut short (ContentNote::e_page_cut_short). A reader that cannot begin on the page
// raises.
std::vector<plx::PDF::ContentNote> WritePageTextRuns(const plx::PDF::Page& page,
                                                     AppOptions& opts);
// Lists the text runs of the reader's current level and of the forms it draws into `out`,
// each element and form entry taken from `budget`; stops once it is spent. Forms cut short
// are added to `notes`.
void WriteElementTextRuns(plx::PDF::ElementReader& reader, plx::PDF::PageBudget& budget,
                          OutputBatch& out, std::vector<plx::PDF::ContentNote>& notes);
// Lists the run of the text element `text` into `out` unless it shows no character.
void WriteTextRun(const plx::PDF::Element& text, OutputBatch& out);

} // namespace glyphcat

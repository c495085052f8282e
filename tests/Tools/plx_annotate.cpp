// plx-annotate: adds one annotation of every kind the library draws to page 1 of a PDF, each
// in its own cell of a grid inside the page's crop box, generates every appearance and
// saves the result. It prints the page's crop box and rotation ("page X1 Y1 X2 Y2 DEGREES"),
// then for each annotation a line "SUBTYPE X1 Y1 X2 Y2" with its final rectangle, or
// "SUBTYPE -" for a kind that draws nothing; the annotation checks render the page and look
// at those rectangles. Exits 0 on success, 1 with the library's
// message on failure, 2 on a bad command line.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "PDF/Annot.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/Rect.h"
#include "SDF/DocImpl.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/SaveChecks.h"

namespace {

using plx::PDF::Rect;
using plx::SDF::Obj;

const char* const kUsage = "usage: plx-annotate [-p PASSWORD] IN OUT\n";

// Kind-specific entries of one annotation whose rectangle is `cell`.
using Setup = void (*)(Obj* annot, const Rect& cell);

// The quadrilateral of a cell's middle third, as text markup marks a line of text.
void PutTextQuad(Obj* annot, const Rect& cell) {
    const double h = (cell.y2 - cell.y1) / 3;
    Obj* q = annot->PutArray(plx::SDF::e_QuadPoints);
    for (double v :
         {cell.x1, cell.y2 - h, cell.x2, cell.y2 - h, cell.x1, cell.y1 + h, cell.x2, cell.y1 + h})
        q->PushBackNumber(v);
}

void PutColor(Obj* annot, double r, double g, double b) {
    Obj* c = annot->PutArray(plx::SDF::e_C);
    for (double v : {r, g, b}) c->PushBackNumber(v);
}

void PutBorderWidth(Obj* annot, double width) {
    Obj* border = annot->PutArray(plx::SDF::e_Border);
    for (double v : {0.0, 0.0, width}) border->PushBackNumber(v);
}

// One row per kind: its Subtype and what it needs besides Type, Subtype, Rect and P. The
// kinds draw in this order, left to right and top to bottom.
const struct Kind {
    const char* subtype;
    Setup setup;
} kKinds[] = {
    {"Text",
     [](Obj* a, const Rect&) {
         a->PutString(plx::SDF::e_Contents, "A note");
         a->PutName(plx::SDF::e_Name, "Comment");
         PutColor(a, 1, 0.8, 0);
     }},
    {"Link",
     [](Obj* a, const Rect&) {
         PutBorderWidth(a, 2);
         PutColor(a, 0, 0, 1);
     }},
    {"FreeText",
     [](Obj* a, const Rect&) {
         a->PutString(plx::SDF::e_Contents, "Free text laid out in lines");
         a->PutString(plx::SDF::e_DA, "0 0 1 RG /Helv 0 Tf");
         PutBorderWidth(a, 1);
     }},
    {"Highlight", [](Obj* a, const Rect& cell) { PutTextQuad(a, cell); }},
    {"Underline",
     [](Obj* a, const Rect& cell) {
         PutTextQuad(a, cell);
         PutColor(a, 0, 0.6, 0);
     }},
    {"Squiggly",
     [](Obj* a, const Rect& cell) {
         PutTextQuad(a, cell);
         PutColor(a, 1, 0, 0);
     }},
    {"StrikeOut",
     [](Obj* a, const Rect& cell) {
         PutTextQuad(a, cell);
         PutColor(a, 1, 0, 0);
     }},
    {"Stamp", [](Obj* a, const Rect&) { a->PutName(plx::SDF::e_Name, "Approved"); }},
    {"FileAttachment",
     [](Obj* a, const Rect&) {
         a->PutName(plx::SDF::e_Name, "Graph");
         PutColor(a, 0.2, 0.4, 1);
     }},
    {"Sound", [](Obj* a, const Rect&) { PutColor(a, 0.5, 0.5, 0.5); }},
};

struct Options {
    std::string password;
    bool has_password = false;
    std::vector<std::string> files;
};

bool ParseArgs(int argc, char** argv, Options& opts) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-p") {
            if (++i >= argc) return false;
            opts.password = argv[i];
            opts.has_password = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            opts.files.push_back(arg);
        }
    }
    return opts.files.size() == 2;
}

// The page's /Annots array, made when missing (or when it is not an array).
Obj* AnnotsOf(Obj* page) {
    Obj* annots = page->FindObj(plx::SDF::e_Annots);
    if (annots && annots->IsArray()) return annots;
    return page->PutArray(plx::SDF::e_Annots);
}

// The cell of kind `index` in a grid of `columns` columns over `box`, inset so that the
// kinds that grow their rectangle (borders, waves, stamps) stay inside the box.
Rect Cell(const Rect& box, size_t index, size_t columns, size_t rows) {
    const double cw = (box.x2 - box.x1) / static_cast<double>(columns);
    const double ch = (box.y2 - box.y1) / static_cast<double>(rows);
    const double col = static_cast<double>(index % columns);
    const double row = static_cast<double>(index / columns);
    const double pad = std::min(cw, ch) * 0.15;
    return Rect(box.x1 + col * cw + pad, box.y2 - (row + 1) * ch + pad,
                box.x1 + (col + 1) * cw - pad, box.y2 - row * ch - pad);
}

int Run(const Options& opts) {
    plx::PDF::PDFDoc doc{plx::UString(opts.files[0])};
    plx::SDF::DocImpl& impl = doc.GetDocImpl();
    const bool opened = opts.has_password ? impl.InitStdSecurityHandler(plx::UString(opts.password))
                                          : impl.InitSecurityHandler();
    if (!opened) {
        std::fprintf(stderr, "plx-annotate: %s: the password does not open the document\n",
                     opts.files[0].c_str());
        return 1;
    }
    plx::PDF::PageIterator first = doc.GetPageIterator(1);
    if (first.IsEnd()) {
        std::fprintf(stderr, "plx-annotate: %s: the document has no page\n", opts.files[0].c_str());
        return 1;
    }
    const plx::PDF::Page page = first.Current();
    Rect box = page.GetCropBox();
    box.Normalize();
    std::printf("page %g %g %g %g %d\n", box.x1, box.y1, box.x2, box.y2,
                static_cast<int>(page.GetRotation()) * 90);
    plx::SDF::SDFDoc& sdf = doc.GetSDFDoc();
    Obj* annots = AnnotsOf(page.GetSDFObj());

    const size_t count = std::size(kKinds);
    const size_t columns = 3;
    const size_t rows = (count + columns - 1) / columns;
    for (size_t i = 0; i < count; ++i) {
        const Kind& kind = kKinds[i];
        const Rect cell = Cell(box, i, columns, rows);
        Obj* dict = sdf.CreateIndirectDict();
        dict->PutName(plx::SDF::e_Type, plx::SDF::e_Annot);
        dict->PutName(plx::SDF::e_Subtype, kind.subtype);
        dict->PutRect(plx::SDF::e_Rect, cell.x1, cell.y1, cell.x2, cell.y2);
        dict->Put(plx::SDF::e_P, page.GetSDFObj());
        kind.setup(dict, cell);
        annots->PushBack(dict);
        plx::PDF::Annot annot(dict);
        annot.RefreshAppearance();
        if (!annot.GetAppearance()) {
            std::printf("%s -\n", kind.subtype);
            continue;
        }
        const Rect r = annot.GetRect();
        std::printf("%s %g %g %g %g\n", kind.subtype, r.x1, r.y1, r.x2, r.y2);
    }
    sdf.Save(plx::UString(opts.files[1]), 0, nullptr, plx::test::SaveHeader(impl, 0).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options opts;
    if (!ParseArgs(argc, argv, opts)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 1;
    try {
        plx::Quillo::Initialize();
        status = Run(opts);
    } catch (const plx::Common::Exception& e) {
        std::fprintf(stderr, "plx-annotate: %s\n", e.GetMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plx-annotate: %s\n", e.what());
    }
    plx::Quillo::Terminate();
    return status;
}

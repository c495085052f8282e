// plx-annotate: adds one annotation of every kind the library draws to page 1 of a PDF, each
// in its own cell of a grid inside the page's crop box, generates every appearance and
// saves the result. It prints the page's crop box and rotation ("page X1 Y1 X2 Y2 DEGREES"),
// then for each annotation a line "SUBTYPE X1 Y1 X2 Y2" with its final rectangle, or
// "SUBTYPE -" for a kind that generated no appearance; the annotation check renders the
// page and looks at those rectangles. Exits 0 on success, 1 with the library's message on
// failure, 2 on a bad command line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "Filters/Filter.h"
#include "PDF/Annot.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Rect.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/SaveChecks.h"
#include "Tools/DocumentTool.h"

namespace {

using plx::PDF::Rect;
using plx::SDF::Obj;
using plx::SDF::PredefinedName;

const char* const kUsage = "usage: plx-annotate [-p PASSWORD] IN OUT\n";

// Kind-specific entries of one annotation whose rectangle is `cell`.
using Setup = void (*)(Obj* annot, const Rect& cell);

void PutNumbers(Obj* annot, PredefinedName key, std::initializer_list<double> values) {
    Obj* array = annot->PutArray(key);
    for (double v : values) array->PushBackNumber(v);
}

void PutNames(Obj* annot, PredefinedName key, std::initializer_list<const char*> names) {
    Obj* array = annot->PutArray(key);
    for (const char* name : names) array->PushBackName(name);
}

// The quadrilateral of a cell's middle third, as text markup marks a line of text.
void PutTextQuad(Obj* annot, const Rect& cell) {
    const double h = (cell.y2 - cell.y1) / 3;
    PutNumbers(
        annot, plx::SDF::e_QuadPoints,
        {cell.x1, cell.y2 - h, cell.x2, cell.y2 - h, cell.x1, cell.y1 + h, cell.x2, cell.y1 + h});
}

void PutColor(Obj* annot, double r, double g, double b) {
    PutNumbers(annot, plx::SDF::e_C, {r, g, b});
}

void PutInteriorColor(Obj* annot, double r, double g, double b) {
    PutNumbers(annot, plx::SDF::e_IC, {r, g, b});
}

void PutBorderWidth(Obj* annot, double width) {
    PutNumbers(annot, plx::SDF::e_Border, {0.0, 0.0, width});
}

// The point at fractions (u, v) of a cell's width and height from its lower left corner.
struct CellPoint {
    double x, y;
    CellPoint(const Rect& cell, double u, double v)
        : x(cell.x1 + u * (cell.x2 - cell.x1)), y(cell.y1 + v * (cell.y2 - cell.y1)) {}
};

// Points at fractions of a cell, appended to `array` as x y pairs.
void PushCellPoints(Obj* array, const Rect& cell,
                    std::initializer_list<std::pair<double, double>> fractions) {
    for (const auto& [u, v] : fractions) {
        const CellPoint p(cell, u, v);
        array->PushBackNumber(p.x);
        array->PushBackNumber(p.y);
    }
}

// A free text whose box takes the cell's right part (RD keeps the rest of Rect clear),
// with a callout from the lower left corner that ends in an arrow.
void SetUpFreeText(Obj* a, const Rect& cell) {
    a->PutString(plx::SDF::e_Contents, "Free text laid out in lines");
    a->PutString(plx::SDF::e_DA, "0 0 1 RG /Helv 0 Tf");
    PutBorderWidth(a, 1);
    PutNumbers(a, plx::SDF::e_RD, {0.4 * (cell.x2 - cell.x1), 0, 0, 0});
    a->PutName(plx::SDF::e_IT, "FreeTextCallout");
    PushCellPoints(a->PutArray(plx::SDF::e_CL), cell, {{0.05, 0.1}, {0.25, 0.5}, {0.4, 0.5}});
    a->PutName(plx::SDF::e_LE, "ClosedArrow");
}

// A horizontal line across the middle with an arrow at each end and leader lines of a
// quarter of the cell's height.
void SetUpLine(Obj* a, const Rect& cell) {
    PushCellPoints(a->PutArray(plx::SDF::e_L), cell, {{0.1, 0.5}, {0.9, 0.5}});
    PutNames(a, plx::SDF::e_LE, {"OpenArrow", "ClosedArrow"});
    a->PutNumber(plx::SDF::e_LL, (cell.y2 - cell.y1) / 4);
    a->PutNumber(plx::SDF::e_LLE, 4);
    PutBorderWidth(a, 2);
    PutColor(a, 0, 0, 1);
    PutInteriorColor(a, 0.6, 0.8, 1);
}

// A wave and a loop, fitted with Bezier curves (the default smoothing).
void SetUpInk(Obj* a, const Rect& cell) {
    Obj* strokes = a->PutArray(plx::SDF::e_InkList);
    Obj* wave = strokes->PushBackArray();
    for (int k = 0; k <= 40; ++k) {
        const CellPoint p(cell, 0.05 + 0.9 * k / 40.0, 0.7 + 0.2 * std::sin(k / 4.0));
        wave->PushBackNumber(p.x);
        wave->PushBackNumber(p.y);
    }
    Obj* loop = strokes->PushBackArray();
    for (int k = 0; k <= 24; ++k) {
        const double t = 2 * std::numbers::pi * k / 24.0;
        const CellPoint p(cell, 0.5 + 0.3 * std::cos(t), 0.3 + 0.2 * std::sin(t));
        loop->PushBackNumber(p.x);
        loop->PushBackNumber(p.y);
    }
    PutBorderWidth(a, 2);
    PutColor(a, 0.6, 0, 0.6);
}

// A speaker over a sound of a few silent samples (the sound is required).
void SetUpSound(Obj* a, const Rect&) {
    const uint8_t silence[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    Obj* sound = a->GetDoc()->CreateIndirectStream(silence, sizeof silence, nullptr);
    sound->PutName(plx::SDF::e_Type, plx::SDF::e_Sound);
    sound->PutNumber(plx::SDF::e_R, 8000);
    a->Put(plx::SDF::e_Sound, sound);
    PutColor(a, 0.5, 0.5, 0.5);
}

// The paragraph sign grows a caret's rectangle 10 units to the right and 15 down, so the
// caret starts that much inside the cell.
void SetUpCaret(Obj* a, const Rect& cell) {
    a->PutRect(plx::SDF::e_Rect, cell.x1, cell.y1 + 15, cell.x2 - 10, cell.y2);
    a->PutName(plx::SDF::e_Sy, "P");
    PutColor(a, 0, 0.5, 0);
}

// The document's form (made when missing) gets `field` among its fields, and Helvetica under
// the name the field's /DA gives unless its resources have a font of that name.
void AddToForm(Obj* field) {
    Obj* root = field->GetDoc()->GetTrailer()->FindObj(plx::SDF::e_Root);
    Obj* form = root->FindObj(plx::SDF::e_AcroForm);
    if (!form || !form->IsDict()) form = root->PutDict(plx::SDF::e_AcroForm);
    Obj* fields = form->FindObj(plx::SDF::e_Fields);
    if (!fields || !fields->IsArray()) fields = form->PutArray(plx::SDF::e_Fields);
    fields->PushBack(field);
    Obj* dr = form->FindObj(plx::SDF::e_DR);
    if (!dr || !dr->IsDict()) dr = form->PutDict(plx::SDF::e_DR);
    Obj* fonts = dr->FindObj(plx::SDF::e_Font);
    if (!fonts || !fonts->IsDict()) fonts = dr->PutDict(plx::SDF::e_Font);
    if (fonts->FindObj(plx::SDF::e_Helv)) return;
    Obj* helv = fonts->PutDict(plx::SDF::e_Helv);
    helv->PutName(plx::SDF::e_Type, plx::SDF::e_Font);
    helv->PutName(plx::SDF::e_Subtype, plx::SDF::e_Type1);
    helv->PutName(plx::SDF::e_BaseFont, plx::SDF::e_Helvetica);
    helv->PutName(plx::SDF::e_Encoding, plx::SDF::e_WinAnsiEncoding);
}

// A text field merged with its widget, holding a value that its appearance shows at the size
// that fits, in a blue border on a pale background.
void SetUpTextField(Obj* a, const Rect&) {
    a->PutName(plx::SDF::e_FT, plx::SDF::e_Tx);
    a->PutString(plx::SDF::e_T, "plx-annotate text field");
    a->PutString(plx::SDF::e_V, "Field value");
    a->PutString(plx::SDF::e_DA, "/Helv 0 Tf 0 0 0.6 rg");
    Obj* mk = a->PutDict(plx::SDF::e_MK);
    PutNumbers(mk, plx::SDF::e_BC, {0, 0, 1});
    PutNumbers(mk, plx::SDF::e_BG, {0.9, 0.95, 1});
    AddToForm(a);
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
    {"FreeText", SetUpFreeText},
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
         // The file the attachment stands for: required, though nothing here opens it.
         a->PutString(plx::SDF::e_FS, "graph.csv");
         PutColor(a, 0.2, 0.4, 1);
     }},
    {"Sound", SetUpSound},
    {"Line", SetUpLine},
    {"Square",
     [](Obj* a, const Rect&) {
         PutBorderWidth(a, 3);
         PutColor(a, 0, 0, 0.5);
         PutInteriorColor(a, 1, 1, 0.6);
     }},
    {"Circle",
     [](Obj* a, const Rect&) {
         PutBorderWidth(a, 2);
         PutColor(a, 0.8, 0, 0);
         PutInteriorColor(a, 0.6, 1, 0.6);
     }},
    {"Polygon",
     [](Obj* a, const Rect& cell) {
         PushCellPoints(a->PutArray("Vertices"), cell,
                        {{0.5, 0.9}, {0.9, 0.6}, {0.75, 0.1}, {0.25, 0.1}, {0.1, 0.6}});
         PutColor(a, 0, 0.4, 0);
         PutInteriorColor(a, 0.7, 0.9, 1);
     }},
    {"PolyLine",
     [](Obj* a, const Rect& cell) {
         PushCellPoints(a->PutArray("Vertices"), cell,
                        {{0.1, 0.2}, {0.35, 0.8}, {0.6, 0.2}, {0.9, 0.8}});
         PutNames(a, plx::SDF::e_LE, {"Circle", "Diamond"});
         PutColor(a, 0, 0, 0);
         PutInteriorColor(a, 1, 0.5, 0);
     }},
    {"Ink", SetUpInk},
    {"Caret", SetUpCaret},
    {"Redact", [](Obj* a, const Rect&) { PutColor(a, 1, 0, 0); }},
    {"Widget", SetUpTextField},
};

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

int Run(const plx::test::DocumentTool& tool) {
    plx::PDF::PDFDoc doc{plx::UString(tool.In())};
    if (!tool.OpenSecurity(doc)) return 1;
    plx::PDF::PageIterator first = doc.GetPageIterator(1);
    if (first.IsEnd()) return tool.Fail(tool.In(), "the document has no page");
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
    sdf.Save(plx::UString(tool.Out()), 0, nullptr,
             plx::test::SaveHeader(doc.GetDocImpl(), 0).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    plx::test::DocumentTool tool("plx-annotate");
    bool ok = true;
    for (int i = 1; ok && i < argc; ++i) ok = tool.TakeArg(argc, argv, i);
    if (!ok || !tool.HasFiles()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return tool.Run([&] { return Run(tool); });
}

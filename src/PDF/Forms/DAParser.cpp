#include "PDF/Forms/DAParser.h"

#include <cstring>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorValue.h"
#include "PDF/Content/ContentResources.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/OwnedObj.h"

namespace plx::PDF {

DAParser::DAParser() = default;

DAParser::~DAParser() {
    ClearStack();
    SetInput(nullptr);
}

double DAParser::Num(size_t i) const {
    return m_operand_stack[i]->GetNumber();
}

void DAParser::Parse(ElementBuilderImpl& element, const SDF::Obj& da, SDF::Obj* first,
                     SDF::Obj* second) {
    m_font_name.clear();
    m_font_size = 0;
    element.Reset(nullptr);
    element.SetInText(true);

    ContentResources resources(da.GetDocBase());
    if (first) resources.Push(first);
    if (second) resources.Push(second);

    mp_doc = da.GetDocBase();
    Filters::ExtBufInputFilter input(da.GetBuffer(), da.GetBuffer() ? da.Size() : 0);
    SetInput(&input);
    try {
        for (;;) {
            ClearStack();
            while (GetObj()) {
            }
            const char* op = GetToken();
            if (op[0] == 0) break;
            try {
                Execute(op, element, resources);
            } catch (const Common::Exception&) {
                // The operator is skipped; the string goes on.
            }
        }
    } catch (...) {
        ClearStack();
        SetInput(nullptr);
        throw;
    }
    ClearStack();
    SetInput(nullptr);
}

void DAParser::Execute(const char* op, ElementBuilderImpl& element, ContentResources& resources) {
    GStateImpl& gs = element.State();
    const size_t n = m_operand_stack.size();
#define PLX_DA_COUNT(count)                                                                        \
    PLX_VERIFY_AS(n == (count), "m_operand_stack.size() == " #count, "%s", op)

    const auto color_space = [&](bool stroke) {
        PLX_DA_COUNT(1);
        SDF::Obj* operand = m_operand_stack[0];
        if (Color::ColorSpaceImpl::GetTypeFromObj(operand) != ColorSpace::e_null) {
            m_operand_stack.pop_back();
            SDF::OwnedObj owned(operand);
            if (stroke)
                element.SetStrokeColorSpaceObj(std::move(owned));
            else
                element.SetFillColorSpaceObj(std::move(owned));
            return;
        }
        const ColorSpace cs(resources.GetColorSpace(operand->GetName(), true));
        if (stroke)
            element.SetStrokeColorSpaceRes(cs);
        else
            element.SetFillColorSpaceRes(cs);
    };
    const auto components = [&](bool stroke) {
        if (n != 1 && n != 3 && n != 4) {
            PLX_VERIFY_AS(false, "false",
                          stroke ? "Invalid number of arguments for SC operator."
                                 : "Invalid number of arguments for sc operator.");
        }
        double values[4];
        for (size_t i = 0; i < n; ++i) values[i] = Num(i);
        if (stroke)
            element.SetStrokeComponents(values, static_cast<uint32_t>(n));
        else
            element.SetFillComponents(values, static_cast<uint32_t>(n));
    };
    const auto pattern_color = [&](bool stroke) {
        PLX_VERIFY_AS(n > 0, "m_operand_stack.size() > 0", "%s", op);
        ColorValue color;
        color.Resize(static_cast<uint32_t>(n));
        for (size_t i = 0; i + 1 < n; ++i) color[i] = Num(i);
        SDF::Obj* last = m_operand_stack[n - 1];
        if (last->IsName()) {
            SDF::Obj* pattern = resources.GetPattern(last->GetName(), nullptr);
            if (stroke)
                element.SetStrokePattern(pattern, color, -1);
            else
                element.SetFillPattern(pattern, color, -1);
            return;
        }
        color[n - 1] = last->GetNumber();
        if (stroke)
            gs.SetStrokeColor(color);
        else
            gs.SetFillColor(color);
    };

    switch (op[0]) {
    case 'c':
        if (op[1] == 's') color_space(false);
        break;
    case 'C':
        color_space(true);
        break;
    case 'd':
        if (op[1] == 0) {
            PLX_DA_COUNT(2);
            gs.SetDashPattern(ReadNumbers(*m_operand_stack[0]), Num(1));
        }
        break;
    case 'g':
        if (op[1] == 0) {
            PLX_DA_COUNT(1);
            element.SetFillGray(Num(0));
        } else if (op[1] == 's') {
            PLX_DA_COUNT(1);
            if (SDF::Obj* dict = resources.Find(SDF::e_ExtGState, m_operand_stack[0]->GetName()))
                element.ApplyExtGState(dict);
        }
        break;
    case 'G':
        PLX_DA_COUNT(1);
        element.SetStrokeGray(Num(0));
        break;
    case 'i':
        PLX_DA_COUNT(1);
        gs.SetFlatness(Num(0));
        break;
    case 'j':
        PLX_DA_COUNT(1);
        gs.SetLineJoin(SDF::ToInt32(Num(0)));
        break;
    case 'J':
        PLX_DA_COUNT(1);
        gs.SetLineCap(SDF::ToInt32(Num(0)));
        break;
    case 'k':
        PLX_DA_COUNT(4);
        element.SetFillCMYK(Num(0), Num(1), Num(2), Num(3));
        break;
    case 'K':
        PLX_DA_COUNT(4);
        element.SetStrokeCMYK(Num(0), Num(1), Num(2), Num(3));
        break;
    case 'r':
        if (op[1] == 'i') {
            if (n >= 1 && m_operand_stack[0]->IsName())
                gs.SetRenderingIntent(RenderingIntentFromName(m_operand_stack[0]->GetName()));
        } else if (op[1] == 'g') {
            PLX_DA_COUNT(3);
            element.SetFillRGB(Num(0), Num(1), Num(2));
        }
        break;
    case 'R':
        PLX_DA_COUNT(3);
        element.SetStrokeRGB(Num(0), Num(1), Num(2));
        break;
    case 's':
        if (op[1] == 'c' && op[2] == 0)
            components(false);
        else if (op[1] == 'c' && op[2] == 'n')
            pattern_color(false);
        break;
    case 'S':
        if (op[1] == 'C' && op[2] == 0)
            components(true);
        else if (op[1] == 'C' && op[2] == 'N')
            pattern_color(true);
        break;
    case 'T':
        switch (op[1]) {
        case 'c':
            PLX_DA_COUNT(1);
            gs.SetCharSpacing(Num(0));
            break;
        case 'f': {
            PLX_DA_COUNT(2);
            m_font_name = m_operand_stack[0]->GetName();
            m_font_size = Num(1);
            if (resources.Find(SDF::e_Font, m_font_name.c_str())) {
                const Font font(resources.GetFont(m_font_name.c_str()));
                if (font) gs.SetFont(font, m_font_size);
            }
            break;
        }
        case 'L':
            PLX_DA_COUNT(1);
            gs.SetLeading(Num(0));
            break;
        case 'm':
            PLX_DA_COUNT(6);
            element.SetTextAndLineMatrix(Num(0), Num(1), Num(2), Num(3), Num(4), Num(5));
            break;
        case 'r':
            PLX_DA_COUNT(1);
            gs.SetTextRenderMode(SDF::ToInt32(Num(0)));
            break;
        case 's':
            PLX_DA_COUNT(1);
            gs.SetTextRise(Num(0));
            break;
        case 'w':
            PLX_DA_COUNT(1);
            gs.SetWordSpacing(Num(0));
            break;
        case 'z':
            PLX_DA_COUNT(1);
            gs.SetHorizontalScale(Num(0));
            break;
        default:
            break;
        }
        break;
    case 'w':
        PLX_DA_COUNT(1);
        gs.SetLineWidth(Num(0));
        break;
    default:
        break;
    }
#undef PLX_DA_COUNT
}

namespace {

bool IsDAWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

} // namespace

void DAParser::StripFontOperator(std::string& da) {
    for (;;) {
        const size_t tf = da.find(" Tf");
        if (tf == std::string::npos) break;
        const size_t after = tf + 3;
        if (after < da.size() && !IsDAWhiteSpace(da[after])) break;
        const size_t slash = da.rfind('/');
        // Each round erases at least the "/", so the loop ends with the slashes.
        if (slash == std::string::npos) break;
        if (slash > tf)
            da.erase(slash);
        else
            da.erase(slash, after - slash);
    }
    if (da.empty()) return;
    if (!IsDAWhiteSpace(da.back())) da.push_back(' ');
    if (!IsDAWhiteSpace(da.front())) da.insert(da.begin(), ' ');
}

} // namespace plx::PDF

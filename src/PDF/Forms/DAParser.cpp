/*
 * Runs a default appearance string against an element builder, leaving its fonts, colours and
 * other settings in the builder's state. Parse gathers operands on m_operand_stack until an
 * operator follows; Execute then normalises the operator through DAOperator and applies it,
 * looking names up in the resources Parse was given. The name and size of the last font operator
 * are also kept in the parser. StripFontOperator stands apart: it edits such a string as plain
 * text, without parsing it.
 */
#include "PDF/Forms/DAParser.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorValue.h"
#include "PDF/Content/ContentResources.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/StateOperators.h"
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

void DAParser::Parse(ElementBuilderImpl& element, const SDF::Obj& da, SDF::Obj* first,
                     SDF::Obj* second) {
    // A string without a font operator thus leaves an empty name and size 0, not the values of an
    // earlier Parse.
    m_font_name.clear();
    m_font_size = 0;
    element.Reset(nullptr);
    element.SetInText(true);

    ContentResources resources(da.GetDocBase());
    if (first) resources.Push(first);
    if (second) resources.Push(second);

    mp_doc = da.GetDocBase();
    Filters::ExtBufInputFilter input(da.GetBuffer(), da.GetBuffer() ? da.Size() : 0);
    // The filter lives only for this call, so each way out must detach it, or the parser would
    // keep a dangling pointer.
    SetInput(&input);
    try {
        for (;;) {
            // Clearing at the start of each round also drops the operands of an operator that
            // failed or was ignored, so they do not count towards the next one.
            ClearStack();
            while (GetObj()) {
            }
            const char* op = GetToken();
            // An empty token marks the end of the string.
            if (op[0] == 0) break;
            // In "/Helv Tf 0 g" the Tf has one operand instead of two and raises; it is skipped
            // and "0 g" is still read. Errors from reading the objects and tokens themselves are
            // not caught here and end the parse.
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

namespace {

// The operator a default appearance's operator stands for. The first byte chooses; some
// operators are known by it alone (any operator that begins with C is CS), the others by
// the bytes that follow. Zero for the operators it ignores.
uint32_t DAOperator(const char* op) {
    // Compares the second byte only: "csx" still reads as cs. With 0 as the byte wanted, the
    // operator must be a single letter, so "d0" is ignored.
    const auto second = [op](char c, const char* name) {
        return op[1] == c ? OperatorKey(name) : 0;
    };
    switch (op[0]) {
    case 'c':
        return second('s', "cs");
    case 'C':
        return OperatorKey("CS");
    case 'd':
        return second(0, "d");
    case 'g':
        return op[1] == 's' ? OperatorKey("gs") : second(0, "g");
    case 'G':
    case 'i':
    case 'j':
    case 'J':
    case 'k':
    case 'K':
    case 'w': {
        // The key is built from the first letter alone, so whatever follows it is dropped: "Kx"
        // reads as K.
        const char name[] = {op[0], 0};
        return OperatorKey(name);
    }
    case 'r':
        return op[1] == 'i' ? OperatorKey("ri") : second('g', "rg");
    case 'R':
        return OperatorKey("RG");
    case 's':
        if (op[1] != 'c') return 0;
        // Here the third byte counts too: "scx" is ignored, while "scnx" reads as scn.
        return op[2] == 0 ? OperatorKey("sc") : op[2] == 'n' ? OperatorKey("scn") : 0;
    case 'S':
        if (op[1] != 'C') return 0;
        return op[2] == 0 ? OperatorKey("SC") : op[2] == 'N' ? OperatorKey("SCN") : 0;
    case 'T': {
        // The test for 0 is needed because strchr also finds the terminating zero, and a lone "T"
        // would pass. Operators such as Td and Tj are not in the set and are ignored.
        if (op[1] == 0 || !std::strchr("cfLmrswz", op[1])) return 0;
        const char name[] = {'T', op[1], 0};
        return OperatorKey(name);
    }
    default:
        return 0;
    }
}

// The condition text of an operator whose operand count is not `count`.
const char* CountCondition(size_t count) {
    static const char* const kTexts[] = {
        "m_operand_stack.size() == 0", "m_operand_stack.size() == 1", "m_operand_stack.size() == 2",
        "m_operand_stack.size() == 3", "m_operand_stack.size() == 4", "m_operand_stack.size() == 5",
        "m_operand_stack.size() == 6"};
    return count < std::size(kTexts) ? kTexts[count] : "m_operand_stack.size() == count";
}

} // namespace

// Operators found in the shared state table are run from there; the switch handles the rest,
// mainly those that need resources or take a varying number of operands. A raised error makes
// Parse skip just this operator.
void DAParser::Execute(const char* op, ElementBuilderImpl& element, ContentResources& resources) {
    const uint32_t key = DAOperator(op);
    if (key == 0) return;
    SDF::Obj* const* operands = m_operand_stack.data();
    const size_t n = m_operand_stack.size();
    // Must be called before operands are read by index, since the stack may hold fewer than the
    // operator needs.
    const auto count = [&](size_t wanted) {
        PLX_VERIFY_AS(n == wanted, CountCondition(wanted), "%s", op);
    };

    if (const StateOperator* shared = FindStateOperator(key)) {
        count(shared->operands);
        shared->run(element, operands);
        return;
    }
    const bool stroke =
        key == OperatorKey("CS") || key == OperatorKey("SC") || key == OperatorKey("SCN");
    switch (key) {
    case OperatorKey("cs"):
    case OperatorKey("CS"): {
        count(1);
        SDF::Obj* operand = operands[0];
        // An operand that itself describes a colour space is handed over as an object; any other
        // is taken as a name to look up in the resources.
        if (Color::ColorSpaceImpl::GetTypeFromObj(operand) != ColorSpace::e_null) {
            // The operand leaves the stack before OwnedObj takes it over, so that it does not have
            // two owners.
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
        return;
    }
    case OperatorKey("sc"):
    case OperatorKey("SC"):
        // One, three or four components: grey, RGB or CMYK.
        if (n != 1 && n != 3 && n != 4) {
            PLX_VERIFY_AS(false, "false",
                          stroke ? "Invalid number of arguments for SC operator."
                                 : "Invalid number of arguments for sc operator.");
        }
        SetColorComponents(element, stroke, operands, n);
        return;
    case OperatorKey("scn"):
    case OperatorKey("SCN"): {
        PLX_VERIFY_AS(n > 0, "m_operand_stack.size() > 0", "%s", op);
        ColorValue color;
        // A name in the answer means a pattern, and the colour read goes along with it; null means
        // that the operands were plain components.
        if (SDF::Obj* name = ReadPatternColor(operands, n, color)) {
            SDF::Obj* pattern = resources.GetPattern(name->GetName(), nullptr);
            if (stroke)
                element.SetStrokePattern(pattern, color, -1);
            else
                element.SetFillPattern(pattern, color, -1);
        } else if (stroke) {
            element.SetStrokeColor(color);
        } else {
            element.SetFillColor(color);
        }
        return;
    }
    case OperatorKey("gs"):
        count(1);
        // A name the resources do not hold changes nothing and raises nothing.
        if (SDF::Obj* dict = resources.Find(SDF::e_ExtGState, operands[0]->GetName()))
            element.ApplyExtGState(dict);
        return;
    case OperatorKey("ri"):
        // Unlike its neighbours this does not check the count: without a name as first operand it
        // does nothing.
        if (n >= 1 && operands[0]->IsName())
            element.State().SetRenderingIntent(RenderingIntentFromName(operands[0]->GetName()));
        return;
    case OperatorKey("Tf"):
        count(2);
        // Name and size are stored before the lookup, so they are known even when the resources
        // lack the font and the builder's state keeps its old one.
        m_font_name = operands[0]->GetName();
        m_font_size = operands[1]->GetNumber();
        if (resources.Find(SDF::e_Font, m_font_name.c_str())) {
            const Font font(resources.GetFont(m_font_name.c_str()));
            if (font) element.State().SetFont(font, m_font_size);
        }
        return;
    default:
        return;
    }
}

namespace {

bool IsDAWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

} // namespace

// Cuts from the "/" of the font name through "Tf": "0 g /Helv 12 Tf" has " Tf" at 12 and the slash
// at 4, so 11 characters go and "0 g " remains, padded to " 0 g ".
void DAParser::StripFontOperator(std::string& da) {
    for (;;) {
        const size_t tf = da.find(" Tf");
        if (tf == std::string::npos) break;
        const size_t after = tf + 3;
        if (after < da.size() && !IsDAWhiteSpace(da[after])) break;
        const size_t slash = da.rfind('/');
        // Each round erases at least the "/", so the loop ends with the slashes.
        if (slash == std::string::npos) break;
        // The last slash may belong to a later operator. Everything from it on is erased, and the
        // next round finds an earlier slash: "/F 9 Tf /P gs" becomes "/F 9 Tf " and then " ".
        if (slash > tf)
            da.erase(slash);
        else
            da.erase(slash, after - slash);
    }
    // An empty string stays empty; front and back below need at least one character.
    if (da.empty()) return;
    // White space at both ends keeps text joined to either side from running into a token.
    if (!IsDAWhiteSpace(da.back())) da.push_back(' ');
    if (!IsDAWhiteSpace(da.front())) da.insert(da.begin(), ' ');
}

} // namespace plx::PDF

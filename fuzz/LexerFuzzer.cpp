// Lexes arbitrary bytes as a PDF object section or content stream: every token, every
// object, every operator, until the end of the input.
#include <cstddef>
#include <cstdint>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "SDF/Read/Parser.h"
#include "fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    try {
        plx::Filters::ExtBufInputFilter input(data, size);
        plx::SDF::Parser parser(nullptr, &input);
        // Every token consumes at least one byte, so this bound is never reached by a
        // correct lexer; it turns a lexer that stops advancing into a visible hang.
        for (size_t steps = 0; steps <= size + 1; ++steps) {
            if (parser.GetObj()) {
                if (parser.GetOperandStack().size() > 64) parser.ClearStack();
                continue;
            }
            if (parser.GetTokenBytes().empty()) break; // end of the input
            parser.ClearStack();                       // an operator ends its operands
        }
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}

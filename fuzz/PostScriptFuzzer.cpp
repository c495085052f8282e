// Compiles and runs arbitrary bytes as the program of a PostScript calculator function.
// The input's first byte chooses the counts: its low two bits plus one inputs, the next
// two bits plus one outputs; the rest is the program, stored as the function's stream in
// a small document, then evaluated at a few points inside and outside its domain.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Function.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

std::string Pairs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " 0 1";
    return s;
}

// A document whose object 3 is the function, with a classic cross-reference table.
std::string MakeDocument(int inputs, int outputs, const uint8_t* program, size_t size) {
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    offsets.push_back(pdf.size());
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets.push_back(pdf.size());
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    offsets.push_back(pdf.size());
    pdf += "3 0 obj\n<< /FunctionType 4 /Domain [" + Pairs(inputs) + " ] /Range [" +
           Pairs(outputs) + " ] /Length " + std::to_string(size) + " >>\nstream\n";
    pdf.append(reinterpret_cast<const char*>(program), size);
    pdf += "\nendstream\nendobj\n";
    const size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    const int inputs = (data[0] & 3) + 1;
    const int outputs = ((data[0] >> 2) & 3) + 1;
    const std::string pdf = MakeDocument(inputs, outputs, data + 1, size - 1);
    try {
        plx::SDF::SDFDoc doc(std::make_unique<plx::Filters::ExtBufInputFilter>(
                                 reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size()),
                             true);
        const plx::PDF::Function function(doc.GetObj(3));
        const double points[] = {0.0, 0.5, 1.0, -3.5, 1e9};
        for (double x : points) {
            double in[4] = {x, 1 - x, x * x, -x};
            double out[4] = {};
            try {
                function.Eval(in, out);
            } catch (const plx::Common::Exception&) {
            }
        }
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}

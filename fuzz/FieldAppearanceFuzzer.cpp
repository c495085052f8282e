// Regenerates the appearances of a form that asks for it when opened, as the front end
// does: the input's first line is the default-appearance string of every field (any bytes,
// written as a hexadecimal string), the rest is spliced into every field dictionary as
// entries of its own (a value, flags, /Opt, /MK, /BS, /Q, /MaxLen, a /Rect of another size,
// an /AP to read back, ...). The fields are a text field, a multi-line one, a comb, a list
// box, a combo box, a check box and a push button over a form whose /DR has a simple and a
// symbol font and an image. Each new normal appearance is then read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/PDFDoc.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// Bounds the work on one input: elements read back from each appearance.
constexpr int kMaxElements = 10000;

// The fields, numbered from 5; the entries before the spliced ones.
constexpr const char* kFields[] = {
    "/FT /Tx /T (text) /Rect [0 0 100 20]",
    "/FT /Tx /T (lines) /Ff 4096 /Rect [0 30 100 90]",
    "/FT /Tx /T (comb) /Ff 16777216 /MaxLen 5 /Rect [0 100 100 120]",
    "/FT /Ch /T (list) /Opt [(a) [(b) (Bee)] (c)] /Rect [0 130 100 160]",
    "/FT /Ch /T (combo) /Ff 131072 /Opt [(a) [(b) (Bee)]] /Rect [0 170 100 190]",
    "/FT /Btn /T (check) /Rect [0 200 20 220]",
    "/FT /Btn /T (push) /Ff 65536 /Rect [0 230 100 250]",
};
constexpr int kFirstField = 5;

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + ">";
}

std::string BuildDocument(std::string_view da, std::string_view entries) {
    const int count = static_cast<int>(std::size(kFields));
    const int dr = kFirstField + count;
    std::string refs;
    for (int i = 0; i < count; ++i) refs += std::to_string(kFirstField + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>",
        "<< /Fields [" + refs + "] /NeedAppearances true /DR " + std::to_string(dr) +
            " 0 R /DA (/Helv 0 Tf 0 g) >>",
    };
    for (const char* field : kFields)
        objects.push_back("<< /Type /Annot /Subtype /Widget /P 3 0 R " + std::string(field) +
                          " /DA " + Hex(da) + " " + std::string(entries) + "\n>>");
    objects.push_back("<< /Font << /Helv " + std::to_string(dr + 1) + " 0 R /ZaDb " +
                      std::to_string(dr + 2) + " 0 R >> /XObject << /Im0 " +
                      std::to_string(dr + 3) + " 0 R >> >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                      "/ColorSpace /DeviceGray /Length 1 >>\nstream\n\x80\nendstream");
    return plx::fuzz::AssemblePdf(objects);
}

volatile double g_sink;

// Reads the normal appearance of field `num` back, when it has one that is a stream.
void ReadBack(plx::SDF::SDFDoc& doc, int num) {
    plx::SDF::Obj* field = doc.GetObj(static_cast<uint32_t>(num));
    plx::SDF::Obj* ap = field ? field->FindObj(plx::SDF::e_AP) : nullptr;
    plx::SDF::Obj* normal = ap && ap->IsDict() ? ap->FindObj(plx::SDF::e_N) : nullptr;
    if (!normal || !normal->IsStream()) return;
    plx::PDF::ElementReader reader;
    reader.Begin(normal);
    double sum = 0;
    for (int n = 0; n < kMaxElements; ++n) {
        plx::PDF::Element* el = reader.Next();
        if (!el) break;
        sum += static_cast<int>(el->GetType());
    }
    reader.End();
    g_sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::StartLibraryOnce();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line_end = input.find('\n');
    const std::string_view da = input.substr(0, line_end);
    const std::string_view entries =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
    const std::string pdf = BuildDocument(da, entries);
    plx::fuzz::WithPDFDoc(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size(),
                          [](plx::PDF::PDFDoc& doc) {
                              // Raises nothing: a failed refresh leaves the form asking.
                              doc.RefreshFieldAppearances();
                              for (size_t i = 0; i < std::size(kFields); ++i) {
                                  try {
                                      ReadBack(doc.GetSDFDoc(), kFirstField + static_cast<int>(i));
                                  } catch (const plx::Common::Exception&) {
                                  }
                              }
                          });
    return 0;
}

/*
 * Holds the records of the standard fonts and builds their width tables on demand. Names,
 * encodings and metrics are fixed, while each record's widths pointer borrows from g_width_tables
 * and is set only between InitStandardFontWidths and ReleaseStandardFontWidths. The array's order
 * is the font code, so a record must not be moved.
 */
#include "PDF/Font/Base14Font.h"

#include <memory>
#include <mutex>

#include "Common/Exception.h"
#include "PDF/Font/GlyphWidthTable.h"
#include "PDF/Font/StandardFontWidths.h"

namespace plx::PDF::Fnt {

namespace {

// clang-format off
Base14Font g_base14_fonts[kStandardFontCount] = {
    {"Times-Roman", &kStandardEncoding, 683, -217, -168, -218, 1000, 898, nullptr},
    {"Times-Bold", &kStandardEncoding, 683, -217, -168, -218, 1000, 935, nullptr},
    {"Times-Italic", &kStandardEncoding, 683, -217, -169, -217, 1010, 883, nullptr},
    {"Times-BoldItalic", &kStandardEncoding, 683, -217, -200, -218, 996, 921, nullptr},
    {"Helvetica", &kStandardEncoding, 718, -207, -166, -225, 1000, 931, nullptr},
    {"Helvetica-Bold", &kStandardEncoding, 718, -207, -170, -228, 1003, 962, nullptr},
    {"Helvetica-Oblique", &kStandardEncoding, 718, -207, -170, -225, 1116, 931, nullptr},
    {"Helvetica-BoldOblique", &kStandardEncoding, 718, -207, -174, -228, 1114, 962, nullptr},
    {"Courier", &kStandardEncoding, 629, -157, -23, -250, 715, 805, nullptr},
    {"Courier-Bold", &kStandardEncoding, 629, -157, -113, -250, 749, 801, nullptr},
    {"Courier-Oblique", &kStandardEncoding, 629, -157, -27, -250, 849, 805, nullptr},
    {"Courier-BoldOblique", &kStandardEncoding, 629, -157, -57, -250, 869, 801, nullptr},
    {"Symbol", &kSymbolEncoding, 1010, -293, -180, -293, 1090, 1010, nullptr},
    {"ZapfDingbats", &kZapfDingbatsEncoding, 820, -143, -1, -143, 981, 820, nullptr},
};
// clang-format on

// The owners of the tables that the records borrow.
std::unique_ptr<GlyphWidthTable> g_width_tables[kStandardFontCount];

// Set between InitStandardFontWidths and ReleaseStandardFontWidths: the tables are built
// then, each on the first request of its font (most runs ask for none).
bool g_widths_available = false;
// Guards the flag, the tables and the widths pointers in the records together.
std::mutex g_widths_lock;

} // namespace

const Base14Font& GetBase14Font(int code) {
    // The valid codes are 0 to 13, so Font::e_null (14) raises.
    if (code < 0 || code >= static_cast<int>(kStandardFontCount)) {
        PLX_RAISE("The font is not Standard Font");
    }
    // Testing and building under one lock keeps two first requests from building the table twice.
    std::lock_guard guard(g_widths_lock);
    if (g_widths_available && !g_width_tables[code]) {
        g_width_tables[code] = std::make_unique<GlyphWidthTable>(kStandardFontWidths[code]);
        g_base14_fonts[code].widths = g_width_tables[code].get();
    }
    // The record outlives the lock, but its widths pointer is good only until the tables are
    // released, so no reader may still be using it then.
    return g_base14_fonts[code];
}

void InitStandardFontWidths() {
    // This must run before the guard below: it takes the same mutex, which is not recursive, and
    // would deadlock under it.
    ReleaseStandardFontWidths();
    std::lock_guard guard(g_widths_lock);
    g_widths_available = true;
}

void ReleaseStandardFontWidths() {
    std::lock_guard guard(g_widths_lock);
    // With the flag cleared, a later GetBase14Font returns a record with null widths and builds
    // nothing.
    g_widths_available = false;
    for (size_t code = 0; code < kStandardFontCount; ++code) {
        g_base14_fonts[code].widths = nullptr;
        g_width_tables[code].reset();
    }
}

} // namespace plx::PDF::Fnt

// The XML form of a page's result.
#include "PDF/TextExtractor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "Common/FormatNumber.h"
#include "Common/XMLEscape.h"
#include "PDF/Page.h"
#include "PDF/Text/TextResultBuilder.h"

namespace plx::PDF {

namespace {

using Common::AppendDouble;

// The longest int64_t takes 20 characters with its sign, so the buffer cannot overflow. to_chars
// writes no terminator: the end pointer bounds the append.
void AppendInteger(std::string& out, int64_t value) {
    char buf[24];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end.ptr);
}

// ` name="`: the caller appends the value and the closing quote.
void OpenAttribute(std::string& out, const char* name) {
    out += ' ';
    out += name;
    out += "=\"";
}

void AppendIntegerAttribute(std::string& out, const char* name, int64_t value) {
    OpenAttribute(out, name);
    AppendInteger(out, value);
    out += '"';
}

// ` name="x, y, w, h"`.
void AppendBoxAttribute(std::string& out, const char* name, double x, double y, double w,
                        double h) {
    OpenAttribute(out, name);
    AppendDouble(out, x);
    out += ", ";
    AppendDouble(out, y);
    out += ", ";
    AppendDouble(out, w);
    out += ", ";
    AppendDouble(out, h);
    out += '"';
}

// The size comes out positive whichever corner is stored first: x from 612 to 0 gives a width of
// 612.
void AppendPageBoxAttribute(std::string& out, const char* name, const Rect& box) {
    AppendBoxAttribute(out, name, box.x1, box.y1, std::fabs(box.x2 - box.x1),
                       std::fabs(box.y2 - box.y1));
}

} // namespace

// Builds the document in a local string and assigns it at the end. As `out` is emptied first, a
// style that raises halfway leaves it empty rather than holding half a page.
void TextExtractor::GetAsXML(UString& out, int32_t flags) const {
    out = UString();
    const bool utf16 = (flags & e_output_utf16) != 0;
    const bool bbox = (flags & e_output_bbox) != 0;
    const bool styles = (flags & e_output_style_info) != 0;
    const bool word_elements = (flags & e_words_as_elements) != 0;

    // The page's result in full: the text's size guides the reservation.
    Write(true);
    std::string xml;
    xml.reserve(mp_result->GetText().size() * 2 + 256);
    xml += "<?xml version=\"1.0\" encoding=\"";
    xml += utf16 ? "utf-16" : "utf-8";
    xml += "\" ?>\n";

    const Page page(mp_page);
    xml += "<Page";
    // mp_page is null before the first Begin and after one given an invalid page; num is then 0.
    AppendIntegerAttribute(xml, "num", mp_page ? page.GetIndex() : 0);
    AppendPageBoxAttribute(xml, "crop_box", IMPL_PLX_PageGetCropBox(mp_page));
    AppendPageBoxAttribute(xml, "media_box", IMPL_PLX_PageGetMediaBox(mp_page));
    const int rotation =
        IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(mp_page, "Rotate"));
    // The rotation is counted in quarter turns: 1 is written as 90.
    AppendIntegerAttribute(xml, "rotate", rotation * 90);
    xml += ">\n";

    // Lines come as one flat list, so flows and paragraphs are rebuilt from the ids in each line's
    // record: an element stays open until a line with another id arrives.
    bool flow_open = false, para_open = false;
    int32_t flow_id = 0, para_id = 0;
    for (Line line = GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        // Skipped before the ids are looked at, so a line without words opens no Flow or Para.
        if (line.GetNumWords() == 0) continue;
        const double* record = line.mp_line;
        const int32_t line_flow = static_cast<int32_t>(record[2]);
        const int32_t line_para = static_cast<int32_t>(record[3]);
        // A paragraph is closed before the flow around it. Clearing para_open makes the new flow
        // start its own Para even when the paragraph id repeats: going from flow 1, paragraph 1 to
        // flow 2, paragraph 1 writes both elements anew.
        if (!flow_open || line_flow != flow_id) {
            if (flow_open) {
                if (para_open) xml += "</Para>\n";
                xml += "</Flow>\n";
            }
            xml += "<Flow";
            AppendIntegerAttribute(xml, "id", line_flow);
            xml += ">\n";
            flow_open = true;
            para_open = false;
            flow_id = line_flow;
        }
        if (!para_open || line_para != para_id) {
            if (para_open) xml += "</Para>\n";
            xml += "<Para";
            AppendIntegerAttribute(xml, "id", line_para);
            xml += ">\n";
            para_open = true;
            para_id = line_para;
        }
        const Style line_style = styles ? line.GetStyle() : Style();
        xml += "<Line";
        if (bbox)
            AppendBoxAttribute(xml, "box", record[5], record[6], record[7] - record[5],
                               record[8] - record[6]);
        // Raises for a line whose winning style is empty or has no font.
        if (styles) line_style.WriteXMLAttribute(xml);
        xml += ">\n";
        bool first = true;
        for (Word word = line.GetFirstWord(); word.IsValid(); word = word.GetNextWord()) {
            if (word_elements) {
                xml += "<Word";
                if (bbox) {
                    const Rect b = word.GetBBox();
                    AppendBoxAttribute(xml, "box", b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
                }
                if (styles) {
                    const Style word_style = word.GetStyle();
                    // Styles are compared by record, not by value. In a line whose words have
                    // styles A, A, B the line carries A and the third word alone gets an
                    // attribute.
                    if (!(word_style == line_style)) word_style.WriteXMLAttribute(xml);
                }
                xml += ">";
            } else if (!first) {
                xml += ' ';
            }
            first = false;
            const size_t length = static_cast<size_t>(word.GetStringLen());
            // For utf-16 the characters beyond ASCII become references, so the bytes gathered here
            // can be widened unit by unit at the end.
            if (utf16)
                Common::AppendXMLEscapedAscii(word.GetString(), length, xml);
            else
                Common::AppendXMLEscapedUTF8(word.GetString(), length, xml);
            if (word_elements) xml += "</Word>\n";
        }
        xml += "</Line>\n";
    }
    // No later line closes the last flow and paragraph, so they are closed here; a page without
    // lines has neither.
    if (flow_open) {
        if (para_open) xml += "</Para>\n";
        xml += "</Flow>\n";
    }
    xml += "</Page>\n";
    out = utf16 ? UString(xml.data(), static_cast<int32_t>(xml.size()), UString::e_ascii)
                : UString(xml.data(), static_cast<int32_t>(xml.size()), UString::e_utf8);
}

} // namespace plx::PDF

// The XML form of a page's result.
#include "PDF/TextExtractor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Common/XMLEscape.h"
#include "PDF/Page.h"
#include "PDF/Text/TextResultBuilder.h"

namespace plx::PDF {

namespace {

void AppendDouble(std::string& out, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    out += buf;
}

// x, y, width, height separated by ", ".
void AppendBoxValues(std::string& out, double x, double y, double w, double h) {
    AppendDouble(out, x);
    out += ", ";
    AppendDouble(out, y);
    out += ", ";
    AppendDouble(out, w);
    out += ", ";
    AppendDouble(out, h);
}

void AppendAttribute(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string BoxValues(double x, double y, double w, double h) {
    std::string s;
    AppendBoxValues(s, x, y, w, h);
    return s;
}

std::string PageBoxValues(const Rect& box) {
    return BoxValues(box.x1, box.y1, std::fabs(box.x2 - box.x1), std::fabs(box.y2 - box.y1));
}

} // namespace

void TextExtractor::GetAsXML(UString& out, int32_t flags) const {
    out = UString();
    const bool utf16 = (flags & e_output_utf16) != 0;
    const bool bbox = (flags & e_output_bbox) != 0;
    const bool styles = (flags & e_output_style_info) != 0;
    const bool word_elements = (flags & e_words_as_elements) != 0;

    std::string xml;
    xml.reserve(mp_result->GetText().size() * 2 + 256);
    xml += "<?xml version=\"1.0\" encoding=\"";
    xml += utf16 ? "utf-16" : "utf-8";
    xml += "\" ?>\n";

    const Page page(mp_page);
    xml += "<Page";
    AppendAttribute(xml, "num", std::to_string(mp_page ? page.GetIndex() : 0));
    AppendAttribute(xml, "crop_box", PageBoxValues(IMPL_PLX_PageGetCropBox(mp_page)));
    AppendAttribute(xml, "media_box", PageBoxValues(IMPL_PLX_PageGetMediaBox(mp_page)));
    const int rotation =
        IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(mp_page, "Rotate"));
    AppendAttribute(xml, "rotate", std::to_string(rotation * 90));
    xml += ">\n";

    bool flow_open = false, para_open = false;
    int32_t flow_id = 0, para_id = 0;
    for (Line line = GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        if (line.GetNumWords() == 0) continue;
        const double* record = line.mp_line;
        const int32_t line_flow = static_cast<int32_t>(record[2]);
        const int32_t line_para = static_cast<int32_t>(record[3]);
        if (!flow_open || line_flow != flow_id) {
            if (flow_open) {
                if (para_open) xml += "</Para>\n";
                xml += "</Flow>\n";
            }
            xml += "<Flow";
            AppendAttribute(xml, "id", std::to_string(line_flow));
            xml += ">\n";
            flow_open = true;
            para_open = false;
            flow_id = line_flow;
        }
        if (!para_open || line_para != para_id) {
            if (para_open) xml += "</Para>\n";
            xml += "<Para";
            AppendAttribute(xml, "id", std::to_string(line_para));
            xml += ">\n";
            para_open = true;
            para_id = line_para;
        }
        const Style line_style = styles ? line.GetStyle() : Style();
        xml += "<Line";
        if (bbox)
            AppendAttribute(xml, "box",
                            BoxValues(record[5], record[6], record[7] - record[5],
                                      record[8] - record[6]));
        if (styles) line_style.WriteXMLAttribute(xml);
        xml += ">\n";
        bool first = true;
        for (Word word = line.GetFirstWord(); word.IsValid(); word = word.GetNextWord()) {
            if (word_elements) {
                xml += "<Word";
                if (bbox) {
                    const Rect b = word.GetBBox();
                    AppendAttribute(xml, "box", BoxValues(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1));
                }
                if (styles) {
                    const Style word_style = word.GetStyle();
                    if (!(word_style == line_style)) word_style.WriteXMLAttribute(xml);
                }
                xml += ">";
            } else if (!first) {
                xml += ' ';
            }
            first = false;
            const UString text(word.GetString(), static_cast<size_t>(word.GetStringLen()));
            xml += utf16 ? Common::XMLEscapeAscii(text) : Common::XMLEscapeUTF8(text);
            if (word_elements) xml += "</Word>\n";
        }
        xml += "</Line>\n";
    }
    if (flow_open) {
        if (para_open) xml += "</Para>\n";
        xml += "</Flow>\n";
    }
    xml += "</Page>\n";
    out = utf16 ? UString(xml.data(), static_cast<int32_t>(xml.size()), UString::e_ascii)
                : UString(xml.data(), static_cast<int32_t>(xml.size()), UString::e_utf8);
}

} // namespace plx::PDF

#include "Apps/Glyphcat/PageForms.h"

#include <string>
#include <vector>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/ConversionDocument.h"
#include "Apps/Glyphcat/Misc.h"
#include "Apps/Glyphcat/PageInfoForm.h"
#include "Apps/Glyphcat/WordListForm.h"
#include "PDF/TextExtractor.h"

namespace glyphcat {
namespace {

using plx::PDF::TextExtractor;

uint32_t Flag(bool on, uint32_t bit) {
    return on ? bit : 0u;
}

uint32_t ProcessingFlags(const AppOptions& opts) {
    return Flag(opts.m_noligatures, TextExtractor::e_no_ligatures) |
           Flag(opts.m_no_dup_remove, TextExtractor::e_no_dup_remove) |
           Flag(opts.m_punct_break, TextExtractor::e_punct_break) |
           Flag(opts.m_remove_hidden_text, TextExtractor::e_remove_hidden_text) |
           Flag(opts.m_no_invisible_text, TextExtractor::e_no_invisible_text);
}

uint32_t XMLFlags(const AppOptions& opts) {
    return Flag(opts.m_xml_words_as_elements, TextExtractor::e_words_as_elements) |
           Flag(opts.m_output_bbox, TextExtractor::e_output_bbox) |
           Flag(opts.m_xml_output_styles, TextExtractor::e_output_style_info) |
           Flag(IsUtf16Encoding(opts.m_encoding), TextExtractor::e_output_utf16);
}

void WriteLine(AppOptions& opts, const std::string& ascii) {
    opts.m_text = plx::UString(ascii.data(), static_cast<int32_t>(ascii.size()),
                               plx::UString::e_ascii);
    WriteOutput(opts, opts.m_text);
}

// The clip of the options, or null (after reporting) when it is absent or unreadable.
const plx::PDF::Rect* Clip(AppOptions& opts, plx::PDF::Rect& clip) {
    if (opts.m_clip.empty()) return nullptr;
    if (ParseNumberList(opts.m_clip, clip)) return &clip;
    opts.Message(e_error, "An illegal value was specified for 'clip' option: " + opts.m_clip + "\n");
    opts.m_status = e_status_option_value;
    return nullptr;
}

// Writes the form the options choose of an extracted page (all but the page information
// and the text runs).
void WriteExtractedForm(const TextExtractor& text, AppOptions& opts) {
    if (opts.m_wordcount) {
        WriteLine(opts, std::to_string(text.GetWordCount()) + "\n");
    } else if (opts.m_charcount) {
        // Counted after dehyphenation, whatever `nodehyphen` says.
        text.GetAsText(opts.m_text, true);
        WriteLine(opts, std::to_string(opts.m_text.GetLength()) + "\n");
    } else if (opts.m_format == "layout") {
        // The page is extracted and nothing is written.
    } else if (opts.m_format == "xml") {
        text.GetAsXML(opts.m_text, static_cast<int32_t>(XMLFlags(opts)));
        WriteOutput(opts, opts.m_text);
    } else if (opts.m_format == "wordlist") {
        WriteWordList(text, opts);
    } else {
        if (opts.m_format != "plain") {
            opts.Message(e_error, "Unknown output format");
            opts.m_status = e_status_option_value;
        }
        text.GetAsText(opts.m_text, !opts.m_nodehyphen);
        WriteOutput(opts, opts.m_text);
    }
}

// What the content reader noted on the page: text that is lost is told by default, a font
// read by a stand-in only at verbosity 2. A page cut short by its budget fails the page,
// though the text read before is written.
void ReportContentNotes(const std::vector<plx::PDF::ContentNote>& notes, int32_t page,
                        AppOptions& opts) {
    for (const plx::PDF::ContentNote& note : notes) {
        if (note.kind == plx::PDF::ContentNote::e_page_cut_short) {
            opts.Message(e_error, "Page " + std::to_string(page) + " was cut short: it asks for " +
                                      note.text + ". The text read before is kept.\n");
            opts.m_status = e_status_page;
            continue;
        }
        const std::string text = "Page " + std::to_string(page) + ": " + MessageToAscii(note.text);
        if (note.kind == plx::PDF::ContentNote::e_content_cut) {
            if (opts.m_verbosity >= 1) opts.Message(e_error, text);
        } else if (opts.m_verbosity >= 2) {
            opts.Message(e_message, text + "\n");
        }
    }
}

} // namespace

void WritePageForm(ConversionDocument& doc, int32_t page, AppOptions& opts) {
    if (opts.m_pageinfo) {
        WritePageInfo(doc.GetPageInfo(), opts);
        return;
    }
    plx::PDF::Rect clip;
    const plx::PDF::Rect* page_clip = Clip(opts, clip);
    if (!opts.m_wordcount && !opts.m_charcount && opts.m_format == "textruns") {
        // The runs are read from the content itself: the extractor's result would go unused.
        ReportContentNotes(doc.WriteTextRuns(opts), page, opts);
        return;
    }
    const TextExtractor& text = doc.BeginText(page_clip, ProcessingFlags(opts));
    WriteExtractedForm(text, opts);
    ReportContentNotes(text.GetNotes(), page, opts);
}

} // namespace glyphcat

#include "Apps/Glyphcat/DocumentConversion.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <boost/filesystem/path.hpp>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/ConversionDocument.h"
#include "Apps/Glyphcat/Misc.h"
#include "Common/Exception.h"
#include "Common/Utf8.h"
#include "Filters/StdFile.h"

namespace glyphcat {
namespace {

constexpr size_t kOutputBufferSize = 65536;

// A page's output file opened by its path's bytes, so that names which are not UTF-8 can
// be written too; closes the stream after the filter is done with it.
class PageOutputFile : public plx::Filters::StdFile {
public:
    PageOutputFile(std::FILE* stream) : StdFile(stream), m_stream(stream, &std::fclose) {}

    static std::unique_ptr<PageOutputFile> Create(const std::string& path) {
        std::FILE* stream = std::fopen(path.c_str(), "w+b");
        PLX_VERIFY(stream, "Unable to open the file");
        return std::make_unique<PageOutputFile>(stream);
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_stream;
};

plx::UString Ascii(const std::string& bytes) {
    return plx::UString(bytes.data(), static_cast<int32_t>(bytes.size()), plx::UString::e_ascii);
}

std::string FormatDoubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        AppendDouble(out, v);
        out += ", ";
    }
    return out;
}

// The password as typed is UTF-8 and goes to the security handler as its characters, which
// the handler prepares for the document's revision; bytes that are not UTF-8 go one unit
// a byte.
plx::UString PasswordText(const std::string& bytes) {
    if (!plx::Common::IsValidUtf8(bytes)) return Ascii(bytes);
    return plx::UString(bytes.data(), static_cast<int32_t>(bytes.size()), plx::UString::e_utf8);
}

// Settles the password; false (after reporting) when the document stays closed.
bool OpenSecurity(ConversionDocument& doc, const std::string& path, AppOptions& opts) {
    bool ok = opts.m_pass.empty() ? doc.InitSecurityHandler()
                                  : doc.InitStdSecurityHandler(PasswordText(opts.m_pass));
    if (!ok && opts.m_noprompt) {
        opts.Message(e_error, "A valid password is required to open: " + PathToAscii(path));
        opts.m_status = e_status_password;
        return false;
    }
    for (int attempt = 0; !ok && attempt < 3; ++attempt) {
        opts.Message(e_message, "Wrong password.\nPlease enter the correct password: ");
        if (const char* line = opts.Message(e_read_line, "")) opts.m_pass = line;
        ok = doc.InitStdSecurityHandler(PasswordText(opts.m_pass));
    }
    if (!ok) {
        opts.Message(e_error, "Wrong password. Failed to open: " + PathToAscii(path));
        opts.m_status = e_status_password;
        return false;
    }
    doc.RefreshFieldAppearances();
    return true;
}

std::string CounterFormat(const AppOptions& opts, size_t page_total) {
    if (opts.m_digits >= 1 && opts.m_digits <= 9) return "%0" + std::to_string(opts.m_digits) + "d";
    return page_total > 1 ? "_%d" : "";
}

std::string OutputFileName(const std::string& base, const std::string& counter, int32_t n,
                           const AppOptions& opts) {
    std::string name = base;
    if (!counter.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, counter.c_str(), n);
        name += number;
    }
    return name + (opts.m_format == "xml" ? ".xml" : ".txt");
}

void OpenPageFile(const std::string& name, AppOptions& opts) {
    opts.SetOutputFile(PageOutputFile::Create(name));
    if (IsUtf16Encoding(opts.m_encoding)) {
        opts.m_writer.WriteUChar(0xFF);
        opts.m_writer.WriteUChar(0xFE);
    } else {
        opts.m_writer.WriteUChar(0xEF);
        opts.m_writer.WriteUChar(0xBB);
        opts.m_writer.WriteUChar(0xBF);
    }
    opts.Message(e_file_created, PathToUTF8(name));
}

void WritePageInfo(ConversionDocument& doc, AppOptions& opts) {
    const ConversionDocument::PageInfo info = doc.GetPageInfo();
    static const char* const kRotations[] = {"0", "90", "180", "270"};
    std::string line;
    if (opts.m_verbosity >= 3) line = "width, height, media box, crop box, page rotation:\n";
    const auto& m = info.media_box;
    const auto& c = info.crop_box;
    line +=
        FormatDoubles({info.width, info.height, m.x1, m.y1, m.x2, m.y2, c.x1, c.y1, c.x2, c.y2});
    line += kRotations[std::clamp(info.rotation, 0, 3)];
    line += "\n";
    opts.m_text = Ascii(line);
    WriteOutput(opts, opts.m_text);
}

void WritePageText(ConversionDocument& doc, AppOptions& opts) {
    plx::PDF::Rect clip;
    bool has_clip = false;
    if (!opts.m_clip.empty()) {
        has_clip = ParseNumberList(opts.m_clip, clip);
        if (!has_clip)
            opts.Message(e_error,
                         "An illegal value was specified for 'clip' option: " + opts.m_clip + "\n");
    }
    using Doc = ConversionDocument;
    const auto flag = [](bool on, uint32_t bit) { return on ? bit : 0u; };
    const uint32_t flags = flag(opts.m_noligatures, Doc::e_no_ligatures) |
                           flag(opts.m_no_dup_remove, Doc::e_no_dup_remove) |
                           flag(opts.m_punct_break, Doc::e_punct_break) |
                           flag(opts.m_remove_hidden_text, Doc::e_remove_hidden_text) |
                           flag(opts.m_no_invisible_text, Doc::e_no_invisible_text);
    doc.BeginText(has_clip ? &clip : nullptr, flags);

    if (opts.m_wordcount) {
        opts.m_text = Ascii(std::to_string(doc.GetWordCount()) + "\n");
    } else if (opts.m_charcount) {
        opts.m_text = Ascii(std::to_string(doc.GetAsText(true).GetLength()) + "\n");
    } else if (opts.m_format == "layout") {
        return;
    } else if (opts.m_format == "xml") {
        const uint32_t xml_flags = flag(opts.m_xml_words_as_elements, Doc::e_words_as_elements) |
                                   flag(opts.m_output_bbox, Doc::e_output_bbox) |
                                   flag(opts.m_xml_output_styles, Doc::e_output_style_info) |
                                   flag(IsUtf16Encoding(opts.m_encoding), Doc::e_output_utf16);
        opts.m_text = doc.GetAsXML(xml_flags);
    } else if (opts.m_format == "wordlist") {
        doc.VisitWords([&opts](const plx::PDF::Rect& box, const plx::UString& word) {
            opts.m_text = plx::UString();
            if (opts.m_output_bbox)
                opts.m_text =
                    Ascii(FormatDoubles({box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1}));
            opts.m_text += word;
            opts.m_text += Ascii("\n");
            WriteOutput(opts, opts.m_text);
        });
        return;
    } else if (opts.m_format == "textruns") {
        doc.WriteTextRuns(opts);
        return;
    } else {
        if (opts.m_format != "plain") opts.Message(e_error, "Unknown output format");
        opts.m_text = doc.GetAsText(!opts.m_nodehyphen);
    }
    WriteOutput(opts, opts.m_text);
}

// Converts one page; false when the rest of the document must be abandoned.
bool ProcessPage(ConversionDocument& doc, int32_t n, const std::string& path,
                 const std::string& output_base, const std::string& counter, AppOptions& opts) {
    try {
        if (opts.m_verbosity >= 2)
            opts.Message(e_message, "Processing page: " + std::to_string(n) + "...\n");
        if (!opts.m_to_console) {
            const std::string name = OutputFileName(output_base, counter, n, opts);
            try {
                OpenPageFile(name, opts);
            } catch (const std::exception&) {
                opts.Message(e_error,
                             "Failed to create the output file: " + PathToAscii(name) + "\n");
                opts.m_status = e_status_output_file;
                return false;
            }
        }
        if (opts.m_pageinfo)
            WritePageInfo(doc, opts);
        else
            WritePageText(doc, opts);
        if (!opts.m_to_console) {
            opts.m_writer.FlushAll();
            opts.SetOutputFile(nullptr);
        }
    } catch (const plx::Common::Exception& e) {
        std::string message = "A PDF error occurred during processing";
        if (opts.m_verbosity >= 2) message += "\n" + e.ToString();
        opts.Message(e_error, message);
        opts.m_status = e_status_page;
    } catch (const std::exception&) {
        opts.Message(e_error, "Failed to convert page: " + std::to_string(n) + " in " +
                                  PathToAscii(boost::filesystem::path(path).filename().string()) +
                                  ".\n");
        opts.m_status = e_status_page;
    }
    return true;
}

} // namespace

bool ProcessDocument(const std::string& path, const std::string& output_folder, AppOptions& opts) {
    std::string output_base;
    try {
        const std::string stem = boost::filesystem::path(path).stem().string();
        PLX_VERIFY(opts.mp_opener, "No document opener");
        std::unique_ptr<ConversionDocument> doc = opts.mp_opener->Open(path);
        if (!OpenSecurity(*doc, path, opts)) return false;

        // A /Count that claims more pages than the tree holds must not size the selection.
        const int32_t claimed = std::max(doc->GetPageCount(), 0);
        const int32_t page_count = std::min(claimed, doc->CountPageLeaves(claimed));
        PageSet pages;
        try {
            ParsePages(opts.m_pages, pages, page_count);
        } catch (const std::exception&) {
            opts.Message(e_error, "An illegal value was specified for 'pages' option: " +
                                      opts.m_pages + "\n");
        }

        std::string folder = output_folder;
        if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        output_base = folder + opts.m_separator + (opts.m_prefix.empty() ? stem : opts.m_prefix);
        const std::string counter = CounterFormat(opts, pages.size());

        if (!opts.m_pageinfo && !pages.empty() && !doc->PermitsTextExtraction()) {
            opts.Message(e_error, "Text extraction is not permitted for: " + PathToAscii(path));
            opts.m_status = e_status_password;
            return false;
        }

        for (int32_t n : pages) {
            switch (doc->FindPage(n)) {
            case ConversionDocument::e_not_found:
                opts.Message(e_error, "Page number " + std::to_string(n) + " not found.\n");
                continue;
            case ConversionDocument::e_null:
                opts.Message(e_error, "Page number " + std::to_string(n) + " is null.\n");
                continue;
            case ConversionDocument::e_found:
                break;
            }
            if (!ProcessPage(*doc, n, path, output_base, counter, opts)) return false;
        }
        return true;
    } catch (const plx::Common::Exception& e) {
        std::string message =
            "Failed to read: " + PathToAscii(path) + "\nThe file is not a valid PDF document.";
        if (opts.m_verbosity >= 2)
            message += "\nTrying to save to: " + PathToAscii(output_base) + "\n" + e.ToString();
        opts.Message(e_error, message);
        opts.m_status = e_status_read;
    } catch (const std::exception&) {
        opts.Message(e_error, "An unknown error occurred while reading the file.");
        opts.m_status = e_status_read;
    }
    return false;
}

} // namespace glyphcat

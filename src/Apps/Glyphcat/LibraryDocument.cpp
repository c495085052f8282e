#include "Apps/Glyphcat/LibraryDocument.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Apps/Glyphcat/TextRunsForm.h"
#include "Common/Exception.h"
#include "Common/Utf8.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Obj.h"

namespace glyphcat {

namespace {

// The library names files by Unicode text, but a Linux file name is bytes and need not be
// UTF-8. Such a file is opened here by its bytes and handed to the library through the
// descriptor's own path, which is plain ASCII; the descriptor stays open as long as this.
class InputPath {
public:
    explicit InputPath(const std::string& path) {
        if (plx::Common::IsValidUtf8(path)) {
            m_text =
                plx::UString(path.data(), static_cast<int32_t>(path.size()), plx::UString::e_utf8);
            return;
        }
        // Not UTF-8: reached through a descriptor.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A file that cannot be opened keeps its name, and the library reports it.
        m_text =
            m_fd >= 0 ? plx::UString("/proc/self/fd/" + std::to_string(m_fd)) : plx::UString(path);
    }
    ~InputPath() {
        if (m_fd >= 0) ::close(m_fd);
    }
    InputPath(const InputPath&) = delete;
    InputPath& operator=(const InputPath&) = delete;

    const plx::UString& Text() const { return m_text; }

private:
    plx::UString m_text;
    int m_fd = -1;
};

// A document of the PDF library behind the conversion loop, with the one text extractor
// that serves its pages.
class LibraryDocument : public ConversionDocument {
public:
    explicit LibraryDocument(const std::string& path) : m_path(path), m_doc(m_path.Text()) {}

    bool InitSecurityHandler() override { return m_doc.GetDocImpl().InitSecurityHandler(); }
    bool InitStdSecurityHandler(const plx::UString& password) override {
        return m_doc.GetDocImpl().InitStdSecurityHandler(password);
    }
    void RefreshFieldAppearances() override { m_doc.RefreshFieldAppearances(); }
    int32_t GetPageCount() override { return m_doc.GetPageCount(); }

    int32_t CountPageLeaves(int32_t limit) override {
        int32_t count = 0;
        for (plx::PDF::PageIterator it = m_doc.PageBegin(), end = m_doc.PageEnd();
             it != end && count < limit; ++it)
            ++count;
        return count;
    }

    PageState FindPage(int32_t page_num) override {
        if (page_num < 1) return e_not_found;
        const std::optional<plx::PDF::Page> page = m_doc.GetPage(static_cast<uint32_t>(page_num));
        if (!page) return e_not_found;
        m_page = *page;
        return m_page.IsValid() ? e_found : e_null;
    }

    PageInfo GetPageInfo() override {
        PageInfo info;
        info.width = m_page.GetPageWidth();
        info.height = m_page.GetPageHeight();
        info.media_box = m_page.GetMediaBox();
        info.crop_box = m_page.GetCropBox();
        info.rotation = static_cast<int32_t>(m_page.GetRotation());
        return info;
    }

    const plx::PDF::TextExtractor& BeginText(const plx::PDF::Rect* clip, uint32_t flags) override {
        m_extractor.Begin(m_page, clip, static_cast<int32_t>(flags));
        return m_extractor;
    }
    std::vector<plx::PDF::ContentNote> WriteTextRuns(AppOptions& opts) override {
        return WritePageTextRuns(m_page, opts);
    }

private:
    InputPath m_path; // outlives the document that reads through it
    plx::PDF::PDFDoc m_doc;
    plx::PDF::Page m_page;
    plx::PDF::TextExtractor m_extractor;
};

} // namespace

std::unique_ptr<ConversionDocument> LibraryDocumentOpener::Open(const std::string& path) {
    return std::make_unique<LibraryDocument>(path);
}

} // namespace glyphcat

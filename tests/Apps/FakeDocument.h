#pragma once

// Scripted stand-ins for the front end's tests: a document whose pages and failures are
// set per test, the opener that makes it, and a message callback that records what the
// program says and answers the console's questions.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/ConversionDocument.h"
#include "Common/Exception.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/TextExtractor.h"

namespace glyphcat::test {

// A scripted document: pages 1..leaves exist, each page's text is "page N" (or set per
// page), and failures are injected per page.
struct FakeDocument : ConversionDocument {
    int32_t claimed_count = 3;
    int32_t leaves = 3;
    std::string password; // empty: not encrypted
    std::map<int32_t, plx::UString> texts;
    std::map<int32_t, int> fail; // 1: library error, 2: other error
    int32_t current = 0;
    std::vector<int32_t>* extracted = nullptr;
    int* refreshes = nullptr;
    int32_t* counted_up_to = nullptr; // the largest limit the leaves were counted to

    bool InitSecurityHandler() override { return password.empty(); }
    bool InitStdSecurityHandler(const plx::UString& p) override {
        return password.empty() || p.ToUtf8() == password;
    }
    void RefreshFieldAppearances() override {
        if (refreshes) ++*refreshes;
    }
    int32_t GetPageCount() override { return claimed_count; }
    int32_t CountPageLeaves(int32_t limit) override {
        if (counted_up_to) *counted_up_to = std::max(*counted_up_to, limit);
        return std::min(leaves, limit);
    }
    PageState FindPage(int32_t n) override {
        current = n;
        return n >= 1 && n <= leaves ? e_found : e_not_found;
    }
    PageInfo GetPageInfo() override {
        PageInfo info;
        info.width = 612;
        info.height = 792.5;
        info.media_box = {0, 0, 612, 792.5};
        info.crop_box = {10, 20, 300.25, 400};
        info.rotation = 1;
        return info;
    }
    const plx::PDF::TextExtractor& BeginText(const plx::PDF::Rect*, uint32_t) override {
        auto it = fail.find(current);
        if (it != fail.end() && it->second == 1) PLX_RAISE("Not Implemented");
        if (it != fail.end() && it->second == 2) throw std::runtime_error("boom");
        if (it != fail.end() && it->second == 3) throw std::bad_alloc();
        if (it != fail.end() && it->second == 4) throw 42;
        if (extracted) extracted->push_back(current);
        FillPage();
        return extractor;
    }
    // One line of two words: "page" over x 1 to 4 and the page number (or the page's own
    // text as one word) over x 5 to 7.5, both from y 2 to 6.
    void FillPage() {
        plx::PDF::TextResultBuilder& out = extractor.GetResultStore();
        out.Reset(~0);
        out.BeginLine({1, 2, 7.5, 6}, {1, 2, 7.5, 2, 7.5, 6, 1, 6}, true);
        const uint8_t black[3] = {0, 0, 0};
        const auto add = [&](const std::u16string& units, double x1, double x2) {
            const double step = (x2 - x1) / static_cast<double>(units.size());
            for (size_t i = 0; i < units.size(); ++i) {
                const double a = x1 + step * static_cast<double>(i), b = a + step;
                out.AddChar(units[i], static_cast<uint32_t>(i), {a, 2, b, 6},
                            {a, 2, b, 2, b, 6, a, 6}, nullptr, 10, black, 0);
            }
        };
        auto own = texts.find(current);
        if (own != texts.end()) {
            add(std::u16string(own->second.CStr(), own->second.GetLength()), 1, 4);
        } else {
            add(u"page", 1, 4);
            out.EndWord(false);
            const std::string number = std::to_string(current);
            add(std::u16string(number.begin(), number.end()), 5, 7.5);
        }
        out.EndLine();
    }
    std::vector<plx::PDF::ContentNote> WriteTextRuns(AppOptions& opts) override {
        WriteOutput(opts, plx::UString(std::string("runs of page ") + std::to_string(current)));
        return notes;
    }
    std::vector<plx::PDF::ContentNote> notes; // what the reader noted on every page
    plx::PDF::TextExtractor extractor;
};

struct Recorder {
    std::vector<std::pair<int, std::string>> messages;
    std::vector<std::string> lines; // answers of mode 3
    std::string answer;

    std::string Joined(int mode) const {
        std::string all;
        for (const auto& [m, text] : messages)
            if (m == mode) all += text + "|";
        return all;
    }
};

inline const char* Record(int32_t mode, const char* text, void* context) {
    auto* r = static_cast<Recorder*>(context);
    r->messages.emplace_back(mode, text);
    if (mode != e_read_line) return nullptr;
    if (r->lines.empty()) return nullptr;
    r->answer = r->lines.front();
    r->lines.erase(r->lines.begin());
    return r->answer.c_str();
}

class FakeOpener : public DocumentOpener {
public:
    std::function<void(FakeDocument&)> setup;
    // The same for a setup that depends on the document's path. Either may run on any
    // thread.
    std::function<void(const std::string& path, FakeDocument&)> setup_by_path;
    int fail = 0; // 1: library error, 2: standard exception, 3: no memory, 4: anything else
    std::unique_ptr<ConversionDocument> Open(const std::string& path) override {
        if (fail == 1) PLX_RAISE("Bad header");
        if (fail == 2) throw std::runtime_error("boom");
        if (fail == 3) throw std::bad_alloc();
        if (fail == 4) throw 42;
        auto doc = std::make_unique<FakeDocument>();
        if (setup) setup(*doc);
        if (setup_by_path) setup_by_path(path, *doc);
        return doc;
    }
};

} // namespace glyphcat::test

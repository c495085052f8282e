#pragma once

// The words of every line of a page as each form of the result writes them, for tests of
// where words break: plain text, the words of the line records, and the XML of words as
// elements. The three must agree with each other and with what a reader sees.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Page.h"
#include "PDF/TextExtractor.h"

namespace plx::test {

// One string per line, its words parted by single spaces.
struct LineWords {
    std::vector<std::string> plain, listed, xml;
};

// The lines of `page` read with the extractor's `flags` (TextExtractor::Begin).
inline LineWords ReadLineWords(const PDF::Page& page, int32_t flags = 0) {
    PDF::TextExtractor extractor;
    extractor.Begin(page, nullptr, flags);
    LineWords out;

    UString text;
    extractor.GetAsText(text, false);
    std::istringstream lines(text.ToUtf8());
    for (std::string line; std::getline(lines, line);) out.plain.push_back(line);

    for (auto line = extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        std::string words;
        for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
            words += (words.empty() ? "" : " ") + UString(w.GetString(), w.GetStringLen()).ToUtf8();
        out.listed.push_back(words);
    }

    UString xml;
    extractor.GetAsXML(xml, PDF::TextExtractor::e_words_as_elements);
    const std::string x = xml.ToUtf8();
    for (size_t at = x.find("<Line"); at != std::string::npos; at = x.find("<Line", at + 1)) {
        const size_t end = x.find("</Line>", at);
        std::string words;
        for (size_t w = x.find("<Word", at); w < end; w = x.find("<Word", w + 1)) {
            const size_t open = x.find('>', w) + 1;
            words += (words.empty() ? "" : " ") + x.substr(open, x.find("</Word>", open) - open);
        }
        out.xml.push_back(words);
    }
    return out;
}

// True when line `i` reads `expected` in every form; otherwise adds a failure that shows
// each form's line.
inline bool ExpectLine(const LineWords& got, size_t i, const std::string& expected) {
    const auto at = [i](const std::vector<std::string>& v) { return i < v.size() ? v[i] : ""; };
    if (at(got.plain) == expected && at(got.listed) == expected && at(got.xml) == expected)
        return true;
    ADD_FAILURE() << "line " << i << " expected '" << expected << "'\n plain '" << at(got.plain)
                  << "'\n words '" << at(got.listed) << "'\n xml '" << at(got.xml) << "'";
    return false;
}

} // namespace plx::test

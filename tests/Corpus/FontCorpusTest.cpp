// Every font resource of every page of the corpus (the pages' resources, the forms and
// patterns inside them, the appearances of their annotations), each built as a font and
// compared with what pdffonts (poppler-utils) lists for the file: the name, the kind and
// whether the program is embedded and usable. A fixed sample of the corpus is checked,
// every file with PLX_CORPUS_FULL=1.
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/Corpus.h"

namespace {

// Files checked without PLX_CORPUS_FULL (besides every file of the known differences).
constexpr size_t kSampleSize = 80;

// What one font object shows, in pdffonts' terms.
struct FontRow {
    std::string name;
    std::string kind; // "Type 1", "TrueType", "Type 3", "Type 0"
    std::string emb;  // "yes", "no", or "?" when not asked
};

bool operator!=(const FontRow& a, const FontRow& b) {
    return a.name != b.name || a.kind != b.kind || (a.emb != "?" && b.emb != "?" && a.emb != b.emb);
}

std::string Describe(const FontRow& r) {
    return r.name + " / " + r.kind + " / emb " + r.emb;
}

// pdffonts' kind column reduced to the dictionary's kind: its program kinds ("Type 1C",
// "TrueType (OT)", "CID Type 0C") all name one /Subtype.
std::string KindClass(const std::string& type) {
    if (type.rfind("Type 1", 0) == 0) return "Type 1";
    if (type.rfind("TrueType", 0) == 0) return "TrueType";
    if (type.rfind("Type 3", 0) == 0) return "Type 3";
    if (type.rfind("CID", 0) == 0) return "Type 0";
    return type;
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A text as one word of the shell.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One row of pdffonts. A name longer than its column pushes the others to the right, so
// such a row is read by its words: the name, the kind (one to three words), then the
// encoding, emb, sub, uni and the object number and generation.
bool ParseRow(const std::string& line, const std::vector<std::pair<size_t, size_t>>& columns,
              FontRow& row, uint32_t& num) {
    std::string kind;
    std::string rest;
    if (line.size() > columns[0].second && line[columns[0].second] == ' ') {
        row.name = Trim(line.substr(columns[0].first, columns[0].second));
        kind = Trim(line.substr(columns[1].first, columns[1].second));
        rest = line.substr(columns[2].first);
    } else {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() < 8) return false;
        row.name = w[0];
        for (size_t i = 1; i + 6 < w.size(); ++i) kind += (i > 1 ? " " : "") + w[i];
        for (size_t i = w.size() - 6; i < w.size(); ++i) rest += w[i] + " ";
    }
    std::istringstream fields(rest);
    std::string encoding, sub, uni;
    if (!(fields >> encoding >> row.emb >> sub >> uni >> num)) return false;
    row.kind = KindClass(kind);
    return num != 0;
}

// pdffonts' rows by object number; false when pdffonts cannot run or read the file.
bool ReadPdffonts(const std::string& path, const std::string& password,
                  std::map<uint32_t, FontRow>& rows) {
    // Some hostile files keep pdffonts busy for ever.
    std::string command = "timeout 60 pdffonts";
    if (!password.empty()) command += " -upw " + ShellQuote(password);
    command += " " + ShellQuote(path) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return false;
    std::vector<std::string> lines;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), pipe.get())) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() < 2 || lines[1].rfind("---", 0) != 0) return false;
    // The column widths come from the dashes under the header.
    std::vector<std::pair<size_t, size_t>> columns;
    for (size_t pos = 0; pos < lines[1].size();) {
        const size_t end = lines[1].find(' ', pos);
        columns.emplace_back(pos, (end == std::string::npos ? lines[1].size() : end) - pos);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    if (columns.size() < 7) return false;
    for (size_t i = 2; i < lines.size(); ++i) {
        FontRow row;
        uint32_t num = 0;
        if (ParseRow(lines[i], columns, row, num)) rows[num] = row;
    }
    return true;
}

const char* KindOf(plx::PDF::Font::Type type) {
    switch (type) {
    case plx::PDF::Font::e_Type1:
    case plx::PDF::Font::e_MMType1:
        return "Type 1";
    case plx::PDF::Font::e_TrueType:
        return "TrueType";
    case plx::PDF::Font::e_Type3:
        return "Type 3";
    default:
        return "Type 0";
    }
}

// Our row for a font object; `problem` tells why the font could not be built.
// The font of a dictionary as the text extractor reads it: a dictionary that the factory
// refuses is read with a stand-in, which still names the dictionary's font. The refusal is
// raised again when no stand-in can be made either.
plx::PDF::Font ReadFont(plx::SDF::Obj* dict) {
    try {
        return plx::PDF::Font(dict);
    } catch (const plx::Common::Exception& refusal) {
        try {
            return plx::PDF::Font::CreateStandIn(dict);
        } catch (const plx::Common::Exception&) {
            throw refusal;
        }
    }
}

FontRow OurRow(plx::SDF::Obj* dict, std::string& problem) {
    FontRow row;
    row.emb = "?";
    const plx::SDF::Obj* base_font = dict->FindObj(plx::SDF::e_BaseFont);
    // pdffonts names a font by its /BaseFont, which Type 3 fonts seldom have.
    row.name = base_font && base_font->IsName() ? base_font->GetName() : "[none]";
    try {
        const plx::PDF::Font::Type type = plx::PDF::FontImpl::GetTypeFromObj(dict);
        row.kind = KindOf(type);
        plx::PDF::Font font = ReadFont(dict);
        if (type != plx::PDF::Font::e_Type3 && !font.GetName().empty()) row.name = font.GetName();
        font.GetImpl()->LoadFontProgram();
        row.emb = font.IsEmbedded() ? "yes" : "no";
    } catch (const plx::Common::Exception& e) {
        // Kinds that are not built yet answer for their name and kind only.
        if (e.GetMessage() != "Not Implemented") problem = e.GetMessage();
    }
    return row;
}

// The resource dictionaries of a page and of the annotation appearances it shows.
std::vector<plx::SDF::Obj*> PageResources(const plx::PDF::Page& page) {
    std::vector<plx::SDF::Obj*> found;
    try {
        found.push_back(page.GetResourceDict());
    } catch (const plx::Common::Exception&) {
    }
    const plx::SDF::Obj* page_dict = page.GetSDFObj() ? page.GetSDFObj()->Resolve() : nullptr;
    if (!page_dict || !page_dict->IsDict()) return found;
    const plx::SDF::Obj* annots = page_dict->FindObj(plx::SDF::e_Annots);
    if (!annots || !annots->IsArray()) return found;
    for (size_t i = 0; i < annots->Size(); ++i) {
        const plx::SDF::Obj* annot = annots->GetAt(i)->Resolve();
        const plx::SDF::Obj* ap =
            annot && annot->IsDict() ? annot->FindObj(plx::SDF::e_AP) : nullptr;
        const plx::SDF::Obj* normal = ap && ap->IsDict() ? ap->FindObj(plx::SDF::e_N) : nullptr;
        if (normal && normal->IsDict()) {
            const plx::SDF::Obj* state = annot->FindObj(plx::SDF::e_AS);
            normal = state && state->IsName() ? normal->FindObj(plx::SDF::Name(state->GetName()))
                                              : nullptr;
        }
        if (normal && normal->IsStream()) found.push_back(normal->FindObj(plx::SDF::e_Resources));
    }
    return found;
}

// Our rows of every font the pages use, by object number.
std::map<uint32_t, FontRow> OurFonts(plx::PDF::PDFDoc& doc, std::vector<std::string>& problems) {
    std::map<uint32_t, FontRow> rows;
    std::set<const plx::SDF::Obj*> visited;
    std::vector<plx::SDF::Obj*> work;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        for (plx::SDF::Obj* res : PageResources(*it)) work.push_back(res);
        while (!work.empty()) {
            plx::SDF::Obj* res = work.back();
            work.pop_back();
            res = res ? res->Resolve() : nullptr;
            if (!res || !res->IsDict() || !visited.insert(res).second) continue;
            if (plx::SDF::Obj* fonts = res->FindObj(plx::SDF::e_Font); fonts && fonts->IsDict()) {
                for (auto entry = fonts->DictBegin(); !entry.IsEnd(); ++entry) {
                    plx::SDF::Obj* value = entry.Value();
                    if (!value->IsIndirect() || rows.count(value->GetObjNum())) continue;
                    if (!value->Resolve() || !value->IsDict()) continue;
                    std::string problem;
                    rows[value->GetObjNum()] = OurRow(value, problem);
                    if (!problem.empty()) {
                        problems.push_back("font " + std::to_string(value->GetObjNum()) +
                                           " raises: " + problem);
                    }
                }
            }
            for (plx::SDF::PredefinedName kind : {plx::SDF::e_XObject, plx::SDF::e_Pattern}) {
                plx::SDF::Obj* dict = res->FindObj(kind);
                if (!dict || !dict->IsDict()) continue;
                for (auto entry = dict->DictBegin(); !entry.IsEnd(); ++entry) {
                    plx::SDF::Obj* value = entry.Value()->Resolve();
                    if (value && (value->IsDict() || value->IsStream())) {
                        work.push_back(value->FindObj(plx::SDF::e_Resources));
                    }
                }
            }
        }
    }
    return rows;
}

struct Row {
    std::string file;
    std::string password;
    bool encrypted = false;
};

// The empty string when we agree with pdffonts, "skip" when the file cannot be compared,
// else what disagrees.
std::string CheckFile(const std::string& path, const Row& row) {
    std::map<uint32_t, FontRow> theirs;
    if (!ReadPdffonts(path, row.password, theirs)) return "skip";
    std::vector<std::string> problems;
    std::map<uint32_t, FontRow> ours;
    try {
        plx::PDF::PDFDoc doc{plx::UString(path)};
        if (row.encrypted && !doc.GetDocImpl().InitStdSecurityHandler(plx::UString(row.password)))
            return "skip";
        ours = OurFonts(doc, problems);
    } catch (const plx::Common::Exception& e) {
        return std::string("raises: ") + e.GetMessage();
    }
    for (const auto& [num, their] : theirs) {
        auto it = ours.find(num);
        if (it == ours.end()) {
            problems.push_back("font " + std::to_string(num) + " not found: " + Describe(their));
        } else if (it->second != their) {
            problems.push_back("font " + std::to_string(num) + " is " + Describe(it->second) +
                               ", pdffonts says " + Describe(their));
        }
    }
    for (const auto& [num, our] : ours) {
        if (!theirs.count(num)) {
            problems.push_back("font " + std::to_string(num) +
                               " not listed by pdffonts: " + Describe(our));
        }
    }
    std::string text;
    for (const std::string& p : problems) text += p + "; ";
    return text;
}

class FontCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { plx::Quillo::Initialize(); }
    void TearDown() override { plx::Quillo::Terminate(); }
};

TEST_F(FontCorpusTest, FontsAgreeWithPdffonts) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    if (std::system("pdffonts -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdffonts";
    plx::test::KnownDifferenceTally tally("FontKnownDifferences.tsv");
    const bool full = plx::test::IsFullCorpusRun();

    std::vector<std::pair<uint32_t, Row>> ranked;
    for (const plx::test::ManifestRow& m : plx::test::ReadManifest(dir)) {
        const Row row{m.file, plx::test::ManifestPassword(m), plx::test::IsEncrypted(m)};
        const uint32_t hash = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.file.data()), m.file.size()));
        ranked.emplace_back(hash, row);
    }
    ASSERT_FALSE(ranked.empty());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    int checked = 0, skipped = 0;
    for (size_t i = 0; i < ranked.size(); ++i) {
        const Row& row = ranked[i].second;
        if (!full && i >= kSampleSize && !tally.IsListed(row.file)) continue;
        if (!plx::test::InCorpusPart(row.file)) continue;
        const std::string problem = CheckFile(dir + "/" + row.file, row);
        if (problem == "skip") {
            ++skipped;
            continue;
        }
        ++checked;
        tally.Record(row.file, problem);
    }
    std::cout << checked << " files checked, " << skipped << " skipped\n";
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " unexplained disagreements";
}

} // namespace

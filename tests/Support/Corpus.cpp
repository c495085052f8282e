#include "Support/Corpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include <zlib.h>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/PDFDoc.h"
#include "SDF/DocImpl.h"

namespace plx::test {

std::string CorpusDir() {
    const char* env = std::getenv("PLX_CORPUS_DIR");
    std::string dir = (env && *env) ? env : PLX_CORPUS_DIR_DEFAULT;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::string();
    return dir;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

std::vector<ManifestRow> ReadManifest(const std::string& dir) {
    std::vector<ManifestRow> rows;
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line); // header
    while (std::getline(manifest, line)) {
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() < 6) continue;
        rows.push_back({fields[0], dir + "/" + fields[0], fields[4], fields[5],
                        fields.size() > 6 ? fields[6] : std::string()});
    }
    return rows;
}

bool IsEncrypted(const ManifestRow& row) {
    return row.encrypted.rfind("yes", 0) == 0;
}

std::string ManifestPassword(const ManifestRow& row) {
    const std::string key = "password=";
    const size_t at = row.encrypted.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    return row.encrypted.substr(start, row.encrypted.find_first_of("; ", start) - start);
}

bool ForEachPage(const ManifestRow& row,
                 const std::function<void(const PDF::Page&, int)>& visit,
                 const std::function<void(const std::string&)>& failed) {
    try {
        PDF::PDFDoc doc{UString(row.path)};
        if (!doc.GetDocImpl().InitSecurityHandler()) {
            const std::string password = ManifestPassword(row);
            if (password.empty() || !doc.GetDocImpl().InitStdSecurityHandler(UString(password)))
                return false;
        }
        int number = 0;
        for (PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
            try {
                visit(*it, ++number);
            } catch (const Common::Exception& e) {
                failed(e.GetMessage());
            }
        }
    } catch (const Common::Exception&) {
        return false;
    }
    return true;
}

bool IsFullCorpusRun() {
    static const bool full = [] {
        const char* env = std::getenv("PLX_CORPUS_FULL");
        return env && std::string(env) == "1";
    }();
    return full;
}

bool InCorpusSample(const std::string& file) {
    if (IsFullCorpusRun()) return true;
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(file.data()),
                              static_cast<uInt>(file.size()));
    return crc % kCorpusSampleDivisor == 0;
}

std::vector<ManifestRow> CorpusSample(std::vector<ManifestRow> rows) {
    std::erase_if(rows, [](const ManifestRow& row) { return !InCorpusSample(row.file); });
    return rows;
}

std::string CorpusRelative(const std::string& dir, const std::string& path) {
    return std::filesystem::path(path).lexically_relative(dir).generic_string();
}

std::string TestDataDir() {
    return PLX_TEST_DATA_DIR;
}

std::map<std::string, std::string> ReadKnownDifferences(const std::string& name) {
    std::map<std::string, std::string> known;
    std::ifstream in(TestDataDir() + "/Corpus/" + name);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() >= 2) known[f[0]] = f[1];
    }
    return known;
}

KnownDifferenceTally::KnownDifferenceTally(const std::string& table,
                                           std::string unexplained_label)
    : m_known(ReadKnownDifferences(table)), m_unexplained_label(std::move(unexplained_label)) {}

void KnownDifferenceTally::Record(const std::string& file, const std::string& problem) {
    const auto it = m_known.find(file);
    if (problem.empty()) {
        if (it != m_known.end())
            std::cout << "now agrees (drop from the known list): " << file << "\n";
        return;
    }
    if (it != m_known.end()) {
        std::cout << "known: " << file << ": " << problem << " (" << it->second << ")\n";
        return;
    }
    std::cout << m_unexplained_label << ": " << file << ": " << problem << "\n";
    m_unexplained.push_back(file);
}

} // namespace plx::test

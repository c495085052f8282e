/*
 * Picks the corpus files a test process checks, opens them page by page, and sorts their results
 * against a table of known differences. Rows read from the manifest are cut down first by this
 * process's part and then by a fixed sample, both decided by one hash of the file name. The
 * settings for the full run and for the part are read from the environment once and kept for the
 * life of the process. Missing folders and tables give empty results, whereas a malformed part
 * setting raises.
 */
#include "Support/Corpus.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <zlib.h>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/PDFDoc.h"
#include "SDF/DocImpl.h"

namespace plx::test {

// A variable set to an empty text counts as unset. The error_code form of is_directory reports an
// unreadable path as false instead of raising.
std::string CorpusDir() {
    const char* env = std::getenv("PLX_CORPUS_DIR");
    std::string dir = (env && *env) ? env : PLX_CORPUS_DIR_DEFAULT;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::string();
    return dir;
}

// An empty field between two tabs is kept, but one after the last tab is lost: "a\t\tb" gives
// three fields, "a\t" gives one, and an empty line none.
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
        // The values are matched to ManifestRow's members by position, so reordering that struct
        // breaks this line. The notes may be missing because SplitTabs drops an empty last field.
        rows.push_back({fields[0], dir + "/" + fields[0], fields[4], fields[5],
                        fields.size() > 6 ? fields[6] : std::string()});
    }
    return rows;
}

bool IsEncrypted(const ManifestRow& row) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    return row.encrypted.rfind("yes", 0) == 0;
}

std::string ManifestPassword(const ManifestRow& row) {
    const std::string key = "password=";
    const size_t at = row.encrypted.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    // For "password=abc; x" the start is 9 and the separator is at 12, giving three characters.
    // With no separator the search gives npos, and the oversized length makes substr run to the
    // end.
    return row.encrypted.substr(start, row.encrypted.find_first_of("; ", start) - start);
}

// The inner catch keeps one page's failure from ending the walk; the outer one turns a failure to
// open the document or to step through its pages into false. Exceptions of other types pass
// through to the caller.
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
                // The number is raised before the visit begins, so a page whose visit raises still
                // uses up its number and later pages keep theirs.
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

namespace {

// CRC-32 gives the same value on every platform and run, which std::hash does not promise.
// Changing it would move files between samples and parts.
uLong NameHash(const std::string& file) {
    return ::crc32(0, reinterpret_cast<const Bytef*>(file.data()), static_cast<uInt>(file.size()));
}

// The whole text must be digits: "2x" stops before the end and a value beyond 32 bits sets an
// error, so both are refused, as are signs and leading spaces.
bool ParseNumber(std::string_view text, uint32_t& number) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && at == end && !text.empty();
}

// An unset variable means part 1 of 1. A set but empty one is malformed and raises; as the static
// is then not initialised, each later call raises again.
CorpusPart ProcessPart() {
    static const CorpusPart part = [] {
        const char* env = std::getenv("PLX_CORPUS_PART");
        if (!env) return CorpusPart{};
        const std::optional<CorpusPart> parsed = ParseCorpusPart(env);
        if (!parsed)
            throw std::invalid_argument(std::string("PLX_CORPUS_PART=") + env +
                                        " is not I/N with 1 <= I <= N");
        return *parsed;
    }();
    return part;
}

} // namespace

bool InCorpusSample(const std::string& file) {
    // Asked first, so a full run is still divided among the processes.
    if (!InCorpusPart(file)) return false;
    return IsFullCorpusRun() || InFixedCorpusSample(file);
}

bool InFixedCorpusSample(const std::string& file) {
    return NameHash(file) % kCorpusSampleDivisor == 0;
}

// "2/3" gives index 2 and count 3, while "0/3" and "4/3" are refused. The missing slash must be
// tested first, before the position is used to cut the text. Since 1 <= index <= count, a parsed
// count is never zero and can serve as a divisor.
std::optional<CorpusPart> ParseCorpusPart(std::string_view text) {
    const size_t slash = text.find('/');
    CorpusPart part;
    if (slash == std::string_view::npos || !ParseNumber(text.substr(0, slash), part.index) ||
        !ParseNumber(text.substr(slash + 1), part.count) || part.index < 1 ||
        part.index > part.count)
        return std::nullopt;
    return part;
}

// With a divisor of 4 and two parts, hash 20 gives 20 / 4 = 5 and 5 % 2 = 1, which is part 2. The
// count must not be zero.
bool InCorpusPart(const std::string& file, CorpusPart part) {
    // The sample takes the hashes divisible by kCorpusSampleDivisor: the parts split by the
    // rest of the hash, or a count sharing a factor with the divisor would give the whole
    // sample to a few parts.
    return (NameHash(file) / kCorpusSampleDivisor) % part.count == part.index - 1;
}

bool InCorpusPart(const std::string& file) {
    return InCorpusPart(file, ProcessPart());
}

bool IsCorpusPartRun() {
    return ProcessPart().count > 1;
}

std::vector<ManifestRow> CorpusSample(std::vector<ManifestRow> rows) {
    std::erase_if(rows, [](const ManifestRow& row) { return !InCorpusSample(row.file); });
    return rows;
}

std::vector<ManifestRow> SampleRowsOrSkip(std::string& skip) {
    const std::string dir = CorpusDir();
    if (dir.empty()) {
        skip = "no corpus folder";
        return {};
    }
    std::vector<ManifestRow> rows = CorpusSample(ReadManifest(dir));
    // Without a division into parts, an empty result leaves the skip text untouched, so the
    // calling test can tell it from a reason to skip.
    if (rows.empty() && IsCorpusPartRun()) skip = "no file of the sample in this part";
    return rows;
}

std::string CorpusRelative(const std::string& dir, const std::string& path) {
    // Works on the text of the paths alone, without resolving links, and writes forward slashes on
    // every platform.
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
        // When a file is listed twice the later reason stands; a line without a tab is passed
        // over.
        if (f.size() >= 2) known[f[0]] = f[1];
    }
    return known;
}

KnownDifferenceTally::KnownDifferenceTally(const std::string& table,
                                           std::string unexplained_label)
    : m_known(ReadKnownDifferences(table)), m_unexplained_label(std::move(unexplained_label)) {}

// Each call is judged by itself, so a file recorded twice with unexplained problems appears twice
// in the list.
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

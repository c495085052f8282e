#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plx::PDF {
class Page;
}

namespace plx::test {

// The folder of real PDFs made by others: $PLX_CORPUS_DIR, else ../shared/corpus beside
// the source tree. Empty when it does not exist; corpus tests then GTEST_SKIP().
std::string CorpusDir();

// The tab-separated fields of one line of a table.
std::vector<std::string> SplitTabs(const std::string& line);

// One file of the corpus, as its MANIFEST.tsv describes it.
struct ManifestRow {
    std::string file;      // relative to the corpus folder
    std::string path;      // the corpus folder, "/" and `file`
    std::string pages;     // as written: may be empty or not a number
    std::string encrypted; // "no", or "yes: ..." with the cipher and the passwords
    std::string notes;     // tags separated by "; "
};

// The rows of `dir`/MANIFEST.tsv below its header line; a row of fewer than six fields is
// left out.
std::vector<ManifestRow> ReadManifest(const std::string& dir);

// Whether the manifest marks the file as encrypted.
bool IsEncrypted(const ManifestRow& row);
// The password that opens the file ("password=" in its encryption field, up to the next
// space or ";", where the manifest's remarks begin), or empty.
std::string ManifestPassword(const ManifestRow& row);

// Opens the row's document (with the empty password, else the manifest's) and hands each of
// its pages in order to `visit` with its 1-based number; a library exception raised by
// `visit` goes to `failed` with its message and the walk goes on with the next page. False,
// without a visit, when the document does not open (the opening tests' business).
bool ForEachPage(const ManifestRow& row,
                 const std::function<void(const PDF::Page&, int)>& visit,
                 const std::function<void(const std::string&)>& failed);

// Whether the corpus tests check `file` (a path relative to the corpus folder). The ordinary
// run (and CI) checks a fixed spread of about one file in kCorpusSampleDivisor, chosen by a
// hash of the name so that it never changes between runs (InFixedCorpusSample);
// PLX_CORPUS_FULL=1 checks every file. Of those, a process checks its part only
// (InCorpusPart).
constexpr uint32_t kCorpusSampleDivisor = 4;
bool InCorpusSample(const std::string& file);
bool InFixedCorpusSample(const std::string& file);

// A share of the corpus files: part `index` (from 1) of `count`.
struct CorpusPart {
    uint32_t index = 1;
    uint32_t count = 1;
};
// "I/N" with 1 <= I <= N as a part; nothing for any other text.
std::optional<CorpusPart> ParseCorpusPart(std::string_view text);
// Whether `file` falls in `part`. The files are dealt to the parts by a hash of their names:
// every file falls in exactly one part of any count, and each part gets its share of the
// fixed sample.
bool InCorpusPart(const std::string& file, CorpusPart part);
// Whether `file` belongs to this process's part: CTest runs the corpus tests as N processes
// side by side, each with PLX_CORPUS_PART=I/N; without the variable every file belongs.
// Raises std::invalid_argument when the variable is not of that form.
bool InCorpusPart(const std::string& file);
// Whether this process checks a part of the corpus only (PLX_CORPUS_PART with more than one
// part). A part may hold none of the files a test looks for: the test then skips, where over
// the whole corpus finding none is a fault.
bool IsCorpusPartRun();
// Whether PLX_CORPUS_FULL=1 asks for the whole corpus.
bool IsFullCorpusRun();
// The rows of `rows` that InCorpusSample keeps, in their order.
std::vector<ManifestRow> CorpusSample(std::vector<ManifestRow> rows);
// The rows of the sample that this process checks, for a test over the sample: empty, with
// `skip` saying why, when there is no corpus folder or when this part holds none of them.
std::vector<ManifestRow> SampleRowsOrSkip(std::string& skip);
// `path` (below `dir`) relative to `dir`, as the manifest writes it.
std::string CorpusRelative(const std::string& dir, const std::string& path);

// The folder of committed binary fixtures (tests/data).
std::string TestDataDir();

// File -> reason of a known-differences table of tests/data/Corpus (`name`: its file name):
// one "file<TAB>reason" a line, "#" lines and empty lines left out.
std::map<std::string, std::string> ReadKnownDifferences(const std::string& name);

// What a corpus test makes of each file's problems against its known-differences table:
// a problem of a listed file is known (printed with the table's reason), a listed file
// without a problem is printed as one to drop from the table, and any other problem is
// unexplained (printed after `unexplained_label` and kept for the test's verdict).
class KnownDifferenceTally {
public:
    explicit KnownDifferenceTally(const std::string& table,
                                  std::string unexplained_label = "DIFFERS");

    // Records a file's problems, empty when it has none.
    void Record(const std::string& file, const std::string& problem);
    bool IsListed(const std::string& file) const { return m_known.count(file) != 0; }
    const std::vector<std::string>& Unexplained() const { return m_unexplained; }

private:
    std::map<std::string, std::string> m_known;
    std::string m_unexplained_label;
    std::vector<std::string> m_unexplained;
};

} // namespace plx::test

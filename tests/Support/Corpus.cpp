#include "Support/Corpus.h"

#include <cstdlib>
#include <filesystem>

namespace plx::test {

std::string CorpusDir() {
    const char* env = std::getenv("PLX_CORPUS_DIR");
    std::string dir = (env && *env) ? env : PLX_CORPUS_DIR_DEFAULT;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::string();
    return dir;
}

std::string TestDataDir() { return PLX_TEST_DATA_DIR; }

} // namespace plx::test

#pragma once

#include <string>

namespace plx::test {

// The folder of real PDFs made by others: $PLX_CORPUS_DIR, else ../shared/corpus beside
// the source tree. Empty when it does not exist; corpus tests then GTEST_SKIP().
std::string CorpusDir();

// The folder of committed binary fixtures (tests/data).
std::string TestDataDir();

} // namespace plx::test

#include "FontSupport/CachedFontLocator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Support/Files.h"

namespace plx::FontSupport {
namespace {

namespace fs = std::filesystem;

// Answers every request with `path` (none when empty) and counts the questions.
class CountingLocator : public SystemFontLocator {
public:
    explicit CountingLocator(std::string path) : m_path(std::move(path)) {}
    bool Locate(const SystemFontRequest&, SystemFontFile& file) override {
        ++m_asked;
        if (m_path.empty()) return false;
        file.path = m_path;
        file.index = 2;
        file.family = "Fixture Sans\t%|";
        file.family_matched = true;
        return true;
    }
    int m_asked = 0;
    std::string m_path;
};

SystemFontRequest LocatorRequest(const char16_t* family) {
    SystemFontRequest request;
    request.family = UString(family);
    request.pdf_name = UString(family);
    request.weight = 700;
    return request;
}

// Public: the cases below spoil the fixture's files from outside.
class CachedFontLocatorTest : public ::testing::Test {
public:
    void SetUp() override {
        m_folder = m_root / "cache";
        m_font = (m_root / "font.ttf").string();
        m_fonts_folder = m_root / "fonts";
        fs::create_directory(m_fonts_folder);
        WriteFont("0123456789");
    }
    void WriteFont(const std::string& bytes) { std::ofstream(m_font, std::ios::binary) << bytes; }

    // A locator over the cache folder, as a new process makes it, with its own inner
    // locator answering `answer`.
    std::unique_ptr<CachedFontLocator> NewProcess(std::shared_ptr<CountingLocator>& inner,
                                                  const std::string& answer) {
        inner = std::make_shared<CountingLocator>(answer);
        return std::make_unique<CachedFontLocator>(
            m_folder, [inner] { return inner; }, std::vector<fs::path>{m_fonts_folder});
    }

    plx::test::TempFolder m_temp{"plx-fontcache"};
    fs::path m_root = m_temp.Path(), m_folder, m_fonts_folder;
    std::string m_font;
};

TEST_F(CachedFontLocatorTest, LaterProcessGetsTheSameAnswerWithoutAsking) {
    std::shared_ptr<CountingLocator> first_inner, later_inner;
    SystemFontFile first, later;
    ASSERT_TRUE(NewProcess(first_inner, m_font)->Locate(LocatorRequest(u"Arial"), first));
    EXPECT_EQ(1, first_inner->m_asked);
    struct stat info = {};
    ASSERT_EQ(0, ::stat(m_folder.c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);

    auto locator = NewProcess(later_inner, "/elsewhere.ttf");
    ASSERT_TRUE(locator->Locate(LocatorRequest(u"Arial"), later));
    EXPECT_EQ(0, later_inner->m_asked);
    EXPECT_EQ(first.path, later.path);
    EXPECT_EQ(2, later.index);
    EXPECT_EQ("Fixture Sans\t%|", later.family);
    EXPECT_TRUE(later.family_matched);

    // Another request is a question of its own.
    SystemFontRequest other = LocatorRequest(u"Arial");
    other.italic = true;
    ASSERT_TRUE(locator->Locate(other, later));
    EXPECT_EQ(1, later_inner->m_asked);
    EXPECT_EQ("/elsewhere.ttf", later.path);
}

// A font file changed or gone since, a damaged or hostile file, a folder that is not the
// user's own: the inner locator answers, as if there were no cache.
TEST_F(CachedFontLocatorTest, StaleOrDamagedEntriesAskTheInnerLocator) {
    struct Case {
        const char* name;
        std::function<void(CachedFontLocatorTest&)> spoil;
    };
    const Case cases[] = {
        {"font grew", [](CachedFontLocatorTest& t) { t.WriteFont("0123456789abc"); }},
        {"font removed", [](CachedFontLocatorTest& t) { fs::remove(t.m_font); }},
        {"font is a folder now",
         [](CachedFontLocatorTest& t) {
             fs::remove(t.m_font);
             fs::create_directory(t.m_font);
         }},
        {"file cut short",
         [](CachedFontLocatorTest& t) {
             const fs::path file = t.m_folder / CachedFontLocator::kFileName;
             const std::string text = test::ReadFile(file);
             std::ofstream(file, std::ios::trunc) << text.substr(0, text.size() - 1);
         }},
        {"relative path in the file",
         [](CachedFontLocatorTest& t) {
             const fs::path file = t.m_folder / CachedFontLocator::kFileName;
             std::string text = test::ReadFile(file);
             const size_t at = text.find(t.m_font);
             text.replace(at, t.m_font.size(), "font.ttf");
             std::ofstream(file, std::ios::trunc) << text;
         }},
        {"garbage",
         [](CachedFontLocatorTest& t) {
             std::ofstream(t.m_folder / CachedFontLocator::kFileName, std::ios::trunc)
                 << "1\t%\t%ZZ\t-1\t\t7\tx\ty\n\n\t\t\t\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        fs::remove_all(m_font, ignored);
        WriteFont("0123456789");
        std::shared_ptr<CountingLocator> inner;
        SystemFontFile file;
        ASSERT_TRUE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Arial"), file));
        c.spoil(*this);
        auto locator = NewProcess(inner, "/answer.ttf");
        ASSERT_TRUE(locator->Locate(LocatorRequest(u"Arial"), file));
        EXPECT_EQ(1, inner->m_asked);
        EXPECT_EQ("/answer.ttf", file.path);
    }
}

TEST_F(CachedFontLocatorTest, FolderOfAnotherKindIsNeverUsed) {
    // A symbolic link in place of the folder is refused; the locator still answers.
    fs::create_directory(m_root / "real");
    fs::create_directory_symlink(m_root / "real", m_folder);
    std::shared_ptr<CountingLocator> inner;
    SystemFontFile file;
    ASSERT_TRUE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Arial"), file));
    EXPECT_FALSE(fs::exists(m_root / "real" / CachedFontLocator::kFileName));
    ASSERT_TRUE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Arial"), file));
    EXPECT_EQ(1, inner->m_asked);
}

TEST_F(CachedFontLocatorTest, RequestsThatFindNothingAreRememberedUntilFontsChange) {
    std::shared_ptr<CountingLocator> inner;
    SystemFontFile file;
    EXPECT_FALSE(NewProcess(inner, "")->Locate(LocatorRequest(u"Nothing"), file));
    EXPECT_EQ(1, inner->m_asked);
    EXPECT_FALSE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Nothing"), file));
    EXPECT_EQ(0, inner->m_asked);

    // A font installed since may answer it.
    std::ofstream(m_fonts_folder / "new.ttf") << "new";
    // Times may be as coarse as the clock's tick: the folder's is moved on to be sure.
    fs::last_write_time(m_fonts_folder,
                        fs::last_write_time(m_fonts_folder) + std::chrono::seconds(1));
    EXPECT_TRUE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Nothing"), file));
    EXPECT_EQ(1, inner->m_asked);
    EXPECT_EQ(m_font, file.path);
}

// A process of many new answers (fonts named apart on every page) writes the file for the
// first few at once, then in batches, and what is left when the locator goes: a later
// process asks none of them again.
TEST_F(CachedFontLocatorTest, ManyNewAnswersAreAllKeptForLaterProcesses) {
    const size_t count = CachedFontLocator::kEagerStores + CachedFontLocator::kStoreBatch + 5;
    std::vector<std::u16string> families;
    for (size_t i = 0; i < count; ++i) families.push_back(u"Family" + std::u16string(i + 1, u'x'));
    const fs::path cache_file = m_folder / CachedFontLocator::kFileName;
    auto lines = [&] {
        const std::string text = test::ReadFile(cache_file);
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    std::shared_ptr<CountingLocator> inner;
    SystemFontFile file;
    {
        auto locator = NewProcess(inner, m_font);
        for (size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(locator->Locate(LocatorRequest(families[i].c_str()), file));
            if (i + 1 <= CachedFontLocator::kEagerStores) {
                EXPECT_EQ(i + 1, lines());
            }
        }
        EXPECT_EQ(CachedFontLocator::kEagerStores + CachedFontLocator::kStoreBatch, lines());
    }
    EXPECT_EQ(count, lines());
    auto later = NewProcess(inner, m_font);
    for (const std::u16string& family : families)
        EXPECT_TRUE(later->Locate(LocatorRequest(family.c_str()), file));
    EXPECT_EQ(0, inner->m_asked);
}

// An entry of an answer that found nothing, spoiled: the inner locator answers.
TEST_F(CachedFontLocatorTest, DamagedEntriesOfNothingFoundAskTheInnerLocator) {
    // The entry of this fixture's fonts, as a first process records it: "n1", the key and
    // the stamp, tab-separated.
    std::shared_ptr<CountingLocator> inner;
    SystemFontFile file;
    EXPECT_FALSE(NewProcess(inner, "")->Locate(LocatorRequest(u"Nothing"), file));
    const fs::path cache_file = m_folder / CachedFontLocator::kFileName;
    const std::string recorded = test::ReadFile(cache_file);
    const size_t tab = recorded.rfind('\t');
    ASSERT_EQ(0u, recorded.find("n1\t")) << recorded;
    ASSERT_NE(std::string::npos, tab);
    const std::string head = recorded.substr(0, tab + 1); // up to the stamp
    const std::string stamp = recorded.substr(tab + 1, recorded.size() - tab - 2);
    std::string other_stamp = stamp;
    other_stamp.back() = other_stamp.back() == '0' ? '1' : '0';

    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"stamp of other fonts", head + other_stamp + "\n"},
        {"stamp not a number", head + "x\n"},
        {"stamp negative", head + "-" + stamp + "\n"},
        {"key badly escaped", "n1\tNothing%Z\t" + stamp + "\n"},
        {"a field too many", head + stamp + "\t0\n"},
        {"line cut short", head + stamp},
        {"kind unknown", "n2" + recorded.substr(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(cache_file, std::ios::trunc) << c.line;
        EXPECT_TRUE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Nothing"), file));
        EXPECT_EQ(1, inner->m_asked);
    }
    // The entry as recorded still answers.
    std::ofstream(cache_file, std::ios::trunc) << recorded;
    EXPECT_FALSE(NewProcess(inner, m_font)->Locate(LocatorRequest(u"Nothing"), file));
    EXPECT_EQ(0, inner->m_asked);
}

} // namespace
} // namespace plx::FontSupport

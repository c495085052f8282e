// A run converts its documents side by side, yet prints, writes and ends as converting them
// one after the other does, whatever room the output waiting to be played back is given.
#include "Apps/Glyphcat/RunSchedule.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Apps/FakeDocument.h"
#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/DocumentConversion.h"
#include "Support/Files.h"

namespace glyphcat {
namespace {
namespace fs = boost::filesystem;
using test::FakeDocument;
using test::FakeOpener;
using test::Record;
using test::Recorder;

// Where the documents of the run write their files.
std::string g_output_folder;

// Lists the document `input` while the run lists them; converts it otherwise.
void HandleInput(const std::string& input, AppOptions& opts) {
    if (opts.mp_record)
        opts.mp_record->AddDocument(input, g_output_folder);
    else
        ProcessDocument(input, g_output_folder, opts);
}

// The number N of docN.pdf.
int DocumentNumber(const std::string& path) {
    const std::string name = fs::path(path).stem().string();
    return std::stoi(name.substr(3));
}

class RunScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / fs::unique_path("glyphcat-run-%%%%-%%%%");
        fs::create_directories(m_dir);
        g_output_folder = m_dir.string();
        // Documents of 1 to 7 pages, each page a line of its own; one of 400 pages early in
        // the run, so that the documents behind it are converted while it is played back.
        m_opener.setup_by_path = [this](const std::string& path, FakeDocument& d) {
            if (std::this_thread::get_id() != m_main_thread) ++m_opened_elsewhere;
            const int n = DocumentNumber(path);
            d.claimed_count = d.leaves = n == 2 ? 400 : n % 7 + 1;
            for (int32_t page = 1; page <= d.leaves; ++page)
                d.texts[page] =
                    plx::UString("document " + std::to_string(n) + " page " + std::to_string(page));
            if (n == 9) d.password = "secret";
            if (n == 11) d.fail[2] = 1;
        };
        // Folders where pages' files go: their documents end there, one of them the long
        // one while its worker still converts it.
        m_blocked = {"doc2_300.txt", "doc5_3.txt"};
        for (int n = 0; n < 40; ++n) m_inputs.push_back("doc" + std::to_string(n) + ".pdf");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // What a run leaves: its messages, its status code and its files.
    struct Outcome {
        std::vector<std::pair<int, std::string>> messages;
        int32_t status = 0;
        std::map<std::string, std::string> files;
        bool operator==(const Outcome&) const = default;
    };

    Outcome Convert(bool to_files, bool one_by_one, size_t max_waiting_bytes) {
        for (fs::directory_iterator it(m_dir), end; it != end; ++it) fs::remove(it->path());
        for (const std::string& name : m_blocked) fs::create_directory(m_dir / name);
        Recorder rec;
        rec.lines = {"wrong", "secret"}; // doc9 is opened at the second attempt
        AppOptions opts;
        opts.m_callback = &Record;
        opts.mp_callback_context = &rec;
        opts.mp_opener = &m_opener;
        opts.m_format = "plain";
        opts.m_encoding = "utf8";
        opts.m_pages = "-";
        opts.m_to_console = !to_files;
        opts.m_verbosity = 2;
        if (one_by_one) {
            for (const std::string& input : m_inputs) HandleInput(input, opts);
        } else {
            ConvertInputs(m_inputs, opts, &HandleInput, max_waiting_bytes);
        }
        Outcome outcome;
        outcome.messages = rec.messages;
        outcome.status = opts.m_status;
        for (fs::directory_iterator it(m_dir), end; it != end; ++it)
            if (!fs::is_directory(it->path()))
                outcome.files[it->path().filename().string()] =
                    plx::test::ReadFile(it->path().string());
        return outcome;
    }

    fs::path m_dir;
    FakeOpener m_opener;
    std::vector<std::string> m_inputs;
    std::vector<std::string> m_blocked;
    const std::thread::id m_main_thread = std::this_thread::get_id();
    std::atomic<int> m_opened_elsewhere{0};
};

TEST_F(RunScheduleTest, RunEndsAsDocumentsConvertedOneByOne) {
    struct Case {
        const char* name;
        size_t max_waiting_bytes;
    };
    const Case cases[] = {
        {"no room: every document waits for its turn", 0},
        {"room for a few pages", 2048},
        {"the run's room", kMaxWaitingBytes},
    };
    for (const bool to_files : {false, true}) {
        const Outcome expected = Convert(to_files, true, 0);
        // doc11 fails a page; doc9 opens at the second answer; doc2 and doc5 end early
        // on a page whose file cannot be made.
        ASSERT_EQ(e_status_page, expected.status);
        const auto failed_files = std::count_if(
            expected.messages.begin(), expected.messages.end(), [](const auto& message) {
                return message.second.find("Failed to create the output file") == 0;
            });
        ASSERT_EQ(to_files ? 2 : 0, failed_files);
        ASSERT_EQ(to_files ? 447u : 0u, expected.files.size());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (to_files ? ", into files" : ""));
            m_opened_elsewhere = 0;
            const Outcome outcome = Convert(to_files, false, c.max_waiting_bytes);
            EXPECT_EQ(expected.messages, outcome.messages);
            EXPECT_EQ(expected.status, outcome.status);
            EXPECT_EQ(expected.files, outcome.files);
            // The workers took part.
            EXPECT_LT(0, m_opened_elsewhere.load());
        }
    }
}

} // namespace
} // namespace glyphcat

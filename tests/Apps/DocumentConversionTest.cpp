/*
 * Runs ProcessDocument on scripted documents and compares what it reports, what it writes and the
 * status it leaves in the options. The fixture points the options at a FakeOpener, which makes a
 * FakeDocument and applies the test's setup to it, and at a Recorder, which keeps every message
 * with its mode. Joined strings the messages of one mode together with a bar after each, so a bar
 * in an expected text marks the end of one message. Options and recorder live through a whole
 * test, so a test with several runs resets what it compares.
 */
#include "Apps/Glyphcat/DocumentConversion.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Apps/FakeDocument.h"
#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/ConversionDocument.h"
#include "Common/Exception.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/TextExtractor.h"
#include "Support/Files.h"

namespace glyphcat {
using plx::test::ReadFile;

namespace {
namespace fs = boost::filesystem;
using test::FakeDocument;
using test::FakeOpener;
using test::Record;
using test::Recorder;

// Each test gets a directory of its own, which serves both as the place of the input path and as
// the output folder. The defaults set here are plain text in UTF-8 for all pages; a test changes
// only the options it is about.
class DocumentConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / fs::unique_path("glyphcat-%%%%-%%%%");
        fs::create_directories(m_dir);
        m_opts.m_callback = &Record;
        m_opts.mp_callback_context = &m_rec;
        m_opts.mp_opener = &m_opener;
        m_opts.m_format = "plain";
        m_opts.m_encoding = "utf8";
        m_opts.m_pages = "-";
    }
    void TearDown() override {
        // The options let go of their output file before the directory it lies in is removed.
        m_opts.SetOutputFile(nullptr);
        fs::remove_all(m_dir);
    }
    // Without this call the converted text arrives at the recorder as messages of mode e_message,
    // and no file is looked for.
    void ToFiles() { m_opts.m_to_console = false; }
    // The input file need not exist: FakeOpener takes the path but never reads from it. Tests that
    // need a real file at that path create it themselves.
    bool Run() { return ProcessDocument((m_dir / "doc.pdf").string(), m_dir.string(), m_opts); }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (fs::directory_iterator it(m_dir), end; it != end; ++it)
            names.push_back(it->path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to be comparable with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path m_dir;
    Recorder m_rec;
    FakeOpener m_opener;
    AppOptions m_opts;
};

TEST_F(DocumentConversionTest, OutputFileNamesFollowCounterPrefixAndFormat) {
    struct Case {
        const char* name;
        const char* pages;
        int32_t digits;
        const char* prefix;
        const char* format;
        bool pageinfo;
        std::vector<std::string> expected;
    };
    // A digits value of 3 pads the page number and drops the underscore, even for a single page:
    // page 2 becomes doc002. With -1 or 0 the counter is an underscore and the plain number, and a
    // single page has none. The values 10 and INT32_MAX are expected to act like -1 on a single
    // page. A prefix takes the place of the document's name, and only the xml format changes the
    // extension.
    const Case cases[] = {
        {"one page", "1", -1, "", "plain", false, {"doc.txt"}},
        {"two pages", "1-2", -1, "", "plain", false, {"doc_1.txt", "doc_2.txt"}},
        {"digits 3", "1-2", 3, "", "plain", false, {"doc001.txt", "doc002.txt"}},
        {"digits 3 one page", "2", 3, "", "plain", false, {"doc002.txt"}},
        {"digits 0", "1-2", 0, "", "plain", false, {"doc_1.txt", "doc_2.txt"}},
        {"digits 10", "1", 10, "", "plain", false, {"doc.txt"}},
        {"digits saturated", "1", INT32_MAX, "", "plain", false, {"doc.txt"}},
        {"prefix", "1,2", -1, "abc", "plain", false, {"abc_1.txt", "abc_2.txt"}},
        {"xml", "1", -1, "", "xml", false, {"doc.xml"}},
        {"wordlist", "1", -1, "", "wordlist", false, {"doc.txt"}},
        {"pageinfo xml", "1", -1, "", "xml", true, {"doc.xml"}},
    };
    ToFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case would otherwise be listed with those of this one.
        for (const auto& f : Files()) fs::remove(m_dir / f);
        m_opts.m_pages = c.pages;
        m_opts.m_digits = c.digits;
        m_opts.m_prefix = c.prefix;
        m_opts.m_format = c.format;
        m_opts.m_pageinfo = c.pageinfo;
        EXPECT_TRUE(Run());
        EXPECT_EQ(c.expected, Files());
    }
    // Each created file is announced (mode 4) with its name.
    EXPECT_NE(std::string::npos, m_rec.Joined(e_file_created).find("doc.xml|"));
}

TEST_F(DocumentConversionTest, FilesStartWithTheByteOrderMarkOfTheEncoding) {
    m_opener.setup = [](FakeDocument& d) { d.texts[1] = plx::UString(u"\u00e9A"); };
    ToFiles();
    m_opts.m_pages = "1";
    struct Case {
        const char* encoding;
        // A std::string rather than a C string, because the UTF-16 forms contain zero bytes and
        // are built with an explicit length: 2 bytes of mark, then 2 for each of the three units,
        // makes 8.
        std::string expected;
    };
    // Both spellings of UTF-16 give little-endian units, so U+00E9 is written as E9 00. The name
    // latin1 is expected to give the same bytes as utf8, mark included.
    const Case cases[] = {
        {"utf16", std::string("\xFF\xFE\xE9\x00\x41\x00\n\x00", 8)},
        {"utf-16", std::string("\xFF\xFE\xE9\x00\x41\x00\n\x00", 8)},
        {"utf8", "\xEF\xBB\xBF\xC3\xA9\x41\n"},
        {"latin1", "\xEF\xBB\xBF\xC3\xA9\x41\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        m_opts.m_encoding = c.encoding;
        EXPECT_TRUE(Run());
        EXPECT_EQ(c.expected, ReadFile((m_dir / "doc.txt").string()));
    }
}

TEST_F(DocumentConversionTest, ConsoleOutputEscapesNonAsciiUnits) {
    m_opener.setup = [](FakeDocument& d) { d.texts[1] = plx::UString(u"caf\u00e9\U0001F600"); };
    m_opts.m_pages = "1";
    m_opts.m_encoding = "utf16";
    EXPECT_TRUE(Run());
    // The escape works on UTF-16 units, not on characters: U+1F600 comes out as its two surrogates
    // D83D and DE00. The console text is escaped although the encoding asked for is utf16, and it
    // carries no byte order mark.
    EXPECT_EQ("caf\\U00E9\\UD83D\\UDE00\n|", m_rec.Joined(e_message));
}

TEST_F(DocumentConversionTest, OutputFormsWriteTheirLines) {
    struct Case {
        const char* name;
        const char* format;
        bool wordcount, charcount, pageinfo, bbox;
        int verbosity;
        std::string expected;
    };
    // The boxes are x, y, width and height: "page" spans x 1 to 4 and y 2 to 6 in the fake, hence
    // 1, 2, 3, 4, and the number spans x 5 to 7.5, hence a width of 2.5. The count of 7 equals the
    // length of "page 1" with its newline. A rotation of 1 in the fake's page info is printed as
    // 90 degrees. The word count takes precedence over the character count and over text runs.
    const Case cases[] = {
        {"plain", "plain", false, false, false, false, 1, "page 1\n|"},
        {"unknown", "csv", false, false, false, false, 1, "page 1\n|"},
        {"layout", "layout", false, false, false, false, 1, ""},
        {"xml", "xml", false, false, false, false, 1, "XML|"},
        {"wordcount wins", "plain", true, true, false, false, 1, "2\n|"},
        {"wordcount wins over text runs", "textruns", true, false, false, false, 1, "2\n|"},
        {"charcount", "plain", false, true, false, false, 1, "7\n|"},
        {"text runs", "textruns", false, false, false, false, 1, "runs of page 1|"},
        // The word list's lines go out together, a batch a write.
        {"wordlist", "wordlist", false, false, false, false, 1, "page\n1\n|"},
        {"wordlist boxes", "wordlist", false, false, false, true, 1,
         "1, 2, 3, 4, page\n5, 2, 2.5, 4, 1\n|"},
        {"pageinfo", "plain", false, false, true, false, 1,
         "612, 792.5, 0, 0, 612, 792.5, 10, 20, 300.25, 400, 90\n|"},
        {"pageinfo header", "plain", false, false, true, false, 3,
         "Processing page: 1...\n|width, height, media box, crop box, page rotation:\n612, 792.5, "
         "0, 0, 612, 792.5, 10, "
         "20, 300.25, 400, 90\n|"},
    };
    m_opts.m_pages = "1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_rec.messages.clear();
        m_opts.m_format = c.format;
        m_opts.m_wordcount = c.wordcount;
        m_opts.m_charcount = c.charcount;
        m_opts.m_pageinfo = c.pageinfo;
        m_opts.m_output_bbox = c.bbox;
        m_opts.m_verbosity = c.verbosity;
        EXPECT_TRUE(Run());
        std::string expected = c.expected;
        if (expected == "XML|") {
            // The XML form is the extractor's own; the page gets it unchanged.
            plx::UString xml;
            FakeDocument page;
            // Must be set before FillPage, which takes the second word of the line from the
            // current page number.
            page.current = 1;
            page.FillPage();
            page.extractor.GetAsXML(xml, 0);
            expected = xml.ToAscii() + "|";
        }
        EXPECT_EQ(expected, m_rec.Joined(e_message));
        // An unknown format is reported, yet the run succeeds and the page is written as plain
        // text; the other cases must report no error.
        EXPECT_EQ(std::string(c.format) == "csv" ? "Unknown output format|" : "",
                  m_rec.Joined(e_error));
    }
}

TEST_F(DocumentConversionTest, PasswordsAreAskedForUnlessNoPrompt) {
    m_opener.setup = [](FakeDocument& d) { d.password = "right"; };
    // Counted outside the document, because the opener makes a new FakeDocument for every run.
    int refreshes = 0;
    m_opener.setup = [&refreshes](FakeDocument& d) {
        d.password = "right";
        d.refreshes = &refreshes;
    };
    const std::string path = (m_dir / "doc.pdf").string();

    m_opts.m_noprompt = true;
    EXPECT_FALSE(Run());
    EXPECT_EQ("A valid password is required to open: " + path + "|", m_rec.Joined(e_error));
    EXPECT_EQ(e_status_password, m_opts.m_status);

    m_opts.m_noprompt = false;
    m_opts.m_status = 0;
    m_rec.messages.clear();
    m_rec.lines = {"a", "b", "c"};
    EXPECT_FALSE(Run());
    EXPECT_EQ("Wrong password. Failed to open: " + path + "|", m_rec.Joined(e_error));
    // The request for a line carries an empty text, so each one adds just a bar to the joined
    // string: a length of 3 means that three lines were asked for before giving up.
    EXPECT_EQ(3u, m_rec.Joined(e_read_line).size());
    EXPECT_EQ(e_status_password, m_opts.m_status);
    // Field appearances are not refreshed for a document that was never unlocked.
    EXPECT_EQ(0, refreshes);

    m_opts.m_status = 0;
    m_rec.messages.clear();
    m_rec.lines = {"wrong", "right"};
    m_opts.m_pages = "1";
    EXPECT_TRUE(Run());
    // The prompt already comes before the first typed line, since the password in the options has
    // been tried and refused by then. Two typed lines therefore give two prompts, and the text of
    // the page follows.
    EXPECT_EQ("Wrong password.\nPlease enter the correct password: |Wrong password.\nPlease "
              "enter the correct password: |page 1\n|",
              m_rec.Joined(e_message));
    EXPECT_EQ("right", m_opts.m_pass); // kept for the next documents
    EXPECT_EQ(1, refreshes);
    EXPECT_EQ(0, m_opts.m_status);
}

// The fake document compares the UTF-8 form of the password it is handed, so a password
// that arrived as UTF-8 bytes must reach it as the same characters.
TEST_F(DocumentConversionTest, PasswordBytesAreReadAsUtf8WhereTheyAreUtf8) {
    struct Case {
        const char* given;    // bytes of the command line or the typed line
        const char* expected; // UTF-8 of the text handed to the security handler
    };
    const Case cases[] = {
        {"right", "right"},
        {"p\xC3\xA4ssw\xC3\xB6rt", "p\xC3\xA4ssw\xC3\xB6rt"},
        {"\xC3\xA6\xC3\xB8\xC3\xA5", "\xC3\xA6\xC3\xB8\xC3\xA5"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, // not UTF-8: one character per byte
    };
    m_opts.m_noprompt = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string expected = c.expected;
        m_opener.setup = [&expected](FakeDocument& d) { d.password = expected; };
        // Set anew for each case, because an accepted password stays in the options and would
        // carry over from the case before.
        m_opts.m_pass = c.given;
        m_opts.m_status = 0;
        m_rec.messages.clear();
        EXPECT_TRUE(Run());
        EXPECT_EQ("", m_rec.Joined(e_error));

        // A line typed at the prompt is read the same way.
        m_opts.m_noprompt = false;
        // This password is refused, which is what makes the run reach the prompt.
        m_opts.m_pass = "wrong";
        m_rec.lines = {c.given};
        EXPECT_TRUE(Run());
        EXPECT_EQ("", m_rec.Joined(e_error));
        m_opts.m_noprompt = true;
    }
}

TEST_F(DocumentConversionTest, MissingPagesAndFailedPagesDoNotStopTheDocument) {
    std::vector<int32_t> extracted;
    m_opener.setup = [&extracted](FakeDocument& d) {
        d.claimed_count = d.leaves = 10;
        // The numbers choose what BeginText throws: 1 a library exception, 2 a std::runtime_error,
        // 3 a std::bad_alloc, 4 an int. Page 6 has no failure and shows that the run goes on after
        // all four.
        d.fail[2] = 1;
        d.fail[3] = 2;
        d.fail[4] = 3;
        d.fail[5] = 4;
        d.extracted = &extracted;
    };
    m_opts.m_pages = "1-6,12";
    EXPECT_TRUE(Run());
    // BeginText notes a page only after the point where it may throw, so the failed pages 2 to 5
    // are absent. Page 12 is absent too, as the tree has just 10 leaves.
    EXPECT_EQ(std::vector<int32_t>({1, 6}), extracted);
    // Failures that are not the library's own (a standard exception, exhausted memory,
    // anything else) end the page alike; exhausted memory is named.
    EXPECT_EQ("A PDF error occurred during processing|Failed to convert page: 3 in doc.pdf.\n|"
              "Failed to convert page: 4 in doc.pdf: memory ran out.\n|"
              "Failed to convert page: 5 in doc.pdf.\n|"
              "Page number 12 not found.\n|",
              m_rec.Joined(e_error));
    EXPECT_EQ(e_status_page, m_opts.m_status);

    // At verbosity 2 the library error says what could not be read, and nothing of the
    // library's own code.
    m_rec.messages.clear();
    m_opts.m_verbosity = 2;
    m_opts.m_pages = "2";
    Run();
    // The text the fake raises with, "Not Implemented", must not appear here.
    EXPECT_EQ("A PDF error occurred during processing\nThe content of page 2 cannot be read.|",
              m_rec.Joined(e_error));
}

TEST_F(DocumentConversionTest, ContentNotesAreReportedByTheirKindAndVerbosity) {
    m_opener.setup = [](FakeDocument& d) {
        d.claimed_count = d.leaves = 1;
        d.notes = {{plx::PDF::ContentNote::e_font_stand_in, "The font /F1 stood in"},
                   {plx::PDF::ContentNote::e_content_cut, "The page's content was cut"}};
    };
    // The fake hands out its notes from WriteTextRuns, so this format is needed for them to
    // arrive.
    m_opts.m_format = "textruns";
    struct Case {
        int32_t verbosity;
        const char* errors;
        bool stand_in_told;
    };
    const Case cases[] = {
        {0, "", false},
        {1, "Page 1: The page's content was cut|", false},
        {2, "Page 1: The page's content was cut|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verbosity);
        m_rec.messages.clear();
        m_opts.m_verbosity = c.verbosity;
        EXPECT_TRUE(Run());
        EXPECT_EQ(c.errors, m_rec.Joined(e_error));
        // A search rather than a comparison, since the text runs of the page are among the same
        // messages.
        EXPECT_EQ(c.stand_in_told, m_rec.Joined(e_message).find("Page 1: The font /F1 stood in\n") !=
                                       std::string::npos);
        // The page was converted: what was read is written, and nothing failed.
        EXPECT_EQ(0, m_opts.m_status);
    }
}

TEST_F(DocumentConversionTest, IllegalPageListConvertsThePagesBeforeTheError) {
    std::vector<int32_t> extracted;
    m_opener.setup = [&extracted](FakeDocument& d) { d.extracted = &extracted; };
    m_opts.m_pages = "1,abc,2";
    EXPECT_TRUE(Run());
    // Page 2 stands after the bad token and is not converted, although it exists.
    EXPECT_EQ(std::vector<int32_t>({1}), extracted);
    EXPECT_EQ("An illegal value was specified for 'pages' option: 1,abc,2\n|",
              m_rec.Joined(e_error));
    // The pages before the error are converted, and the refused value still ends with 1.
    EXPECT_EQ(1, m_opts.m_status);
}

TEST_F(DocumentConversionTest, BadClipIsReportedAndThePageStillConverted) {
    m_opts.m_pages = "1";
    // Three numbers where a clip needs four. The fake ignores the rectangle it is given, so the
    // test covers the report and the continued conversion, not the clipping.
    m_opts.m_clip = "0,0,300";
    EXPECT_TRUE(Run());
    EXPECT_EQ("An illegal value was specified for 'clip' option: 0,0,300\n|",
              m_rec.Joined(e_error));
    EXPECT_EQ("page 1\n|", m_rec.Joined(e_message));
}

TEST_F(DocumentConversionTest, PageCountIsBoundedByTheLeavesOfThePageTree) {
    std::vector<int32_t> extracted;
    m_opener.setup = [&extracted](FakeDocument& d) {
        // The claimed count is far above the 3 pages that FindPage will find. A list without an
        // upper end must stop at the real leaves: no error may be reported for pages that are
        // missing.
        d.claimed_count = 2000000000;
        d.leaves = 3;
        d.extracted = &extracted;
    };
    for (const char* pages : {"-", "2-", "odd"}) {
        SCOPED_TRACE(pages);
        extracted.clear();
        m_rec.messages.clear();
        m_opts.m_pages = pages;
        EXPECT_TRUE(Run());
        EXPECT_EQ("", m_rec.Joined(e_error));
        EXPECT_LE(extracted.size(), 3u);
        EXPECT_FALSE(extracted.empty());
    }
}

TEST_F(DocumentConversionTest, LeavesAreCountedOnlyAsFarAsThePageListReaches) {
    struct Case {
        const char* pages;
        int32_t counted; // the largest limit asked of the page tree
        const char* text;
    };
    // Single pages need no count, so the limit stays 0. A closed range asks for its upper end, 9
    // for "2-9", and the 4 leaves then end it at page 4. An open range asks for the claimed 1000.
    // The list "2,1" also shows that pages are converted in ascending order, not as listed.
    const Case cases[] = {
        {"1", 0, "page 1\n|"},
        {"2,1", 0, "page 1\n|page 2\n|"},
        {"2-3", 3, "page 2\n|page 3\n|"},
        {"2-9", 9, "page 2\n|page 3\n|page 4\n|"},
        {"-", 1000, "page 1\n|page 2\n|page 3\n|page 4\n|"},
        {"3-", 1000, "page 3\n|page 4\n|"},
    };
    int32_t counted = 0;
    m_opener.setup = [&counted](FakeDocument& d) {
        d.claimed_count = 1000;
        d.leaves = 4;
        d.counted_up_to = &counted;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        // The fake keeps the largest limit it has seen, so the value of an earlier case would hide
        // a smaller one.
        counted = 0;
        m_rec.messages.clear();
        m_opts.m_pages = c.pages;
        EXPECT_TRUE(Run());
        EXPECT_EQ(c.counted, counted);
        EXPECT_EQ(c.text, m_rec.Joined(e_message));
    }
}

TEST_F(DocumentConversionTest, OpenFailuresAbandonTheDocument) {
    struct Case {
        int kind;
        std::string message;
    } cases[] = {
        {1, "Failed to read: " + (m_dir / "doc.pdf").string() +
                "\nThe file is not a valid PDF document.|"},
        {2, "An unknown error occurred while reading the file.|"},
        {3, "An unknown error occurred while reading the file.|"},
        {4, "An unknown error occurred while reading the file.|"},
    };
    // The file must exist and be readable here; otherwise the first message would also carry the
    // system's reason for not opening it.
    std::ofstream((m_dir / "doc.pdf").string()) << "not a PDF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_rec.messages.clear();
        m_opts.m_status = 0;
        m_opener.fail = c.kind;
        EXPECT_FALSE(Run());
        EXPECT_EQ(c.message, m_rec.Joined(e_error));
        EXPECT_EQ(e_status_read, m_opts.m_status);
    }
}

TEST_F(DocumentConversionTest, AFileTheSystemWillNotOpenComesWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
        bool denied_to_root; // the super-user reads it all the same
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, " (No such file or directory)", true},
        {"unreadable",
         [](const fs::path& p) {
             std::ofstream(p.string()) << "%PDF-1.4";
             fs::permissions(p, fs::no_perms);
         },
         " (Permission denied)", false},
        {"readable", [](const fs::path& p) { std::ofstream(p.string()) << "%PDF-1.4"; }, "", true},
    };
    // Every case fails with the same library error, even the readable file, so the messages differ
    // only in the reason added at the end.
    m_opener.fail = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The super-user can open a file without any permissions, so no "Permission denied" would
        // arise to compare with.
        if (!c.denied_to_root && ::geteuid() == 0) continue;
        const fs::path file = m_dir / (std::string(c.name) + ".pdf");
        c.make(file);
        m_rec.messages.clear();
        EXPECT_FALSE(ProcessDocument(file.string(), m_dir.string(), m_opts));
        EXPECT_EQ("Failed to read: " + file.string() + "\nThe file is not a valid PDF document." +
                      c.reason + "|",
                  m_rec.Joined(e_error));
        EXPECT_EQ(e_status_read, m_opts.m_status);
    }
}

TEST_F(DocumentConversionTest, UnpairedSurrogatesNeverLoseAPageOfUtf8) {
    // D800 is followed by a plain letter and DC00 by the terminator, so neither forms a pair.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    m_opener.setup = [&units](FakeDocument& d) { d.texts[1] = plx::UString(units); };
    ToFiles();
    m_opts.m_pages = "1";
    EXPECT_TRUE(Run());
    // Each lone surrogate becomes U+FFFD, the bytes EF BF BD. The literals are split because a and
    // b are hex digits and would be read as part of the escape before them.
    EXPECT_EQ("\xEF\xBB\xBF" "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\n",
              ReadFile((m_dir / "doc.txt").string()));
    m_opts.m_encoding = "utf16";
    EXPECT_TRUE(Run());
    // UTF-16 keeps the lone surrogates as they are: the mark, four units and the newline make 12
    // bytes.
    EXPECT_EQ(std::string("\xFF\xFE" "a\0\x00\xD8" "b\0\x00\xDC\n\0", 12),
              ReadFile((m_dir / "doc.txt").string()));
    EXPECT_EQ("", m_rec.Joined(e_error));
}

TEST_F(DocumentConversionTest, UncreatableOutputFileAbandonsTheRestOfTheDocument) {
    std::vector<int32_t> extracted;
    m_opener.setup = [&extracted](FakeDocument& d) { d.extracted = &extracted; };
    ToFiles();
    // This folder is never created, so the first output file cannot be opened.
    const std::string folder = (m_dir / "missing").string();
    EXPECT_FALSE(ProcessDocument((m_dir / "doc.pdf").string(), folder, m_opts));
    EXPECT_EQ("Failed to create the output file: " + folder +
                  "/doc_1.txt: No such file or directory\n|",
              m_rec.Joined(e_error));
    EXPECT_EQ(e_status_output_file, m_opts.m_status);
    // The file is opened before any text is extracted, and the single error shows that pages 2 and
    // 3 were not tried.
    EXPECT_TRUE(extracted.empty());
}

TEST(PathToUTF8Test, InvalidBytesBecomeQuestionMarks) {
    EXPECT_EQ("/tmp/caf\xC3\xA9.pdf", PathToUTF8("/tmp/caf\xC3\xA9.pdf"));
    EXPECT_EQ("/tmp/caf\\U00E9.pdf", PathToAscii("/tmp/caf\xC3\xA9.pdf"));
    // One bad byte spoils the whole path: the result has a question mark for each of its 6 bytes,
    // the valid ones included.
    EXPECT_EQ("??????", PathToUTF8("/a\xFF.pd"));
    EXPECT_EQ("??????", PathToAscii("/a\xFF.pd"));
}

} // namespace
} // namespace glyphcat

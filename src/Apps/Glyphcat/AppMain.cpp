/*
 * Turns the command line into one filled AppOptions and converts the inputs it names. AppMain
 * starts the library and catches what escapes; RunOptions parses, answers help and version, fills
 * `opts` and creates the output folder. The order after that matters: the options must be complete
 * before RecordInputs resolves the names, and the inputs must be recorded before ConvertInputs
 * receives them with ProcessInput as the function for one input. A failure inside an input does
 * not stop the run: it leaves a code in opts.m_status, which a later failure overwrites and which
 * becomes the exit status.
 */
#include "Apps/Glyphcat/AppMain.h"

#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/program_options.hpp>

#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/FileIdentity.h"
#include "Apps/Glyphcat/InputWalk.h"
#include "Apps/Glyphcat/Misc.h"
#include "Apps/Glyphcat/RunSchedule.h"
#include "PDF/Quillo.h"
#include "Common/Exception.h"

namespace glyphcat {

// An int option whose value saturates at the limits of int32_t instead of being refused
// or wrapping; text that is no integer at all is refused as for a plain int.
struct SaturatingInt {
    int32_t value = 0;
};

// Boost.Program_options finds this overload by argument-dependent lookup, so it has to stay in the
// namespace of SaturatingInt. The two unnamed parameters serve overload resolution: the pointer
// selects the type, and the int ranks this function above the library's own template.
void validate(boost::any& v, const std::vector<std::string>& values, SaturatingInt*, int) {
    namespace po = boost::program_options;
    // Throws when `v` already holds a value, so --digits given twice is refused instead of the
    // second one winning.
    po::validators::check_first_occurrence(v);
    const std::string& text = po::validators::get_single_string(values);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits_start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // "-" leaves i at digits_start and is refused for want of a digit; "12x" stops at 2 of 3 and
    // is refused for the rest; " +12 " reaches its end and passes.
    if (i == digits_start || i != text.size()) throw po::invalid_option_value(text);
    // The syntax is settled by now, so just the size is left to handle: 99999999999 is valid text
    // and ends as 2147483647.
    v = boost::any(SaturatingInt{ParseInt32Saturating(text.c_str())});
}

namespace {
namespace po = boost::program_options;
namespace fs = boost::filesystem;

const char* const kBanner = "\nKelvora Glyphcat V6.6042202.\n"
                            "Copyright (c) Kelvora. All rights reserved.\n";

const char* const kPurpose =
    "Writes the text of PDF documents: of each page of every file named, and of every file\n"
    "of a folder named, whose extension is --extension. The text goes to the console, or\n"
    "with -o to one file per page, as plain text in reading order, a word list, text runs\n"
    "or XML, or as word counts, character counts or page information.\n\n";

// The status table repeats the values of StatusCode and the fixed returns of RunOptions and
// AppMain, so they have to change together.
const char* const kExamples =
    "\nExamples:\n  glyphcat my.pdf\n  glyphcat -o test_out/ex1 test/my.pdf\n"
    "  glyphcat --wordcount my.pdf\n"
    "  glyphcat -o test_out -a 1 -f xml --output_bbox my.pdf\n"
    "\nExit status:\n"
    "  0  every input was converted (also for help, version and no input)\n"
    "  1  the command line is wrong, or an output sub-folder cannot be created; also a\n"
    "     refused value of -a, -c or -f, though the pages are still converted\n"
    "  2  the library cannot start\n"
    "  3  an output folder or file cannot be created or written, or is an input\n"
    "  4  an input is missing, not a regular file or not a readable PDF document\n"
    "  5  no valid password\n"
    "  6  a page is not found or cannot be converted\n"
    "When several inputs fail, the status is that of the last failure.\n\n";

// Ties a switch to the field it sets, so that one loop in RunOptions handles the whole table. The
// name must match one declared in DeclareOptions.
struct Switch {
    const char* name;
    bool AppOptions::*field;
};

// The switches in the order in which they are set and echoed.
const Switch kSwitches[] = {
    {"noprompt", &AppOptions::m_noprompt},
    {"wordcount", &AppOptions::m_wordcount},
    {"charcount", &AppOptions::m_charcount},
    {"pageinfo", &AppOptions::m_pageinfo},
    {"noligatures", &AppOptions::m_noligatures},
    {"nodehyphen", &AppOptions::m_nodehyphen},
    {"no_dup_remove", &AppOptions::m_no_dup_remove},
    {"punct_break", &AppOptions::m_punct_break},
    {"remove_hidden_text", &AppOptions::m_remove_hidden_text},
    {"no_invisible_text", &AppOptions::m_no_invisible_text},
    {"xml_words_as_elements", &AppOptions::m_xml_words_as_elements},
    {"output_bbox", &AppOptions::m_output_bbox},
    {"xml_output_styles", &AppOptions::m_xml_output_styles},
};

// Options given a pointer (pages, encoding, format, clip, verb, digits) are written to their
// targets by po::notify, so `opts` and `digits` must outlive that call. The rest stay in the
// variables map, where RunOptions fetches them. An option with a default counts as present even
// when the user leaves it out.
void DeclareOptions(po::options_description& desc, AppOptions& opts, SaturatingInt& digits) {
    desc.add_options()("file...", po::value<std::vector<std::string>>(),
                       "A list of folders and/or file names to process.\n")(
        "output,o", po::value<std::string>(),
        "The folder used to store output files. By default, the output will be displayed on "
        "screen.\n")(
        "pages,a", po::value<std::string>(&opts.m_pages)->default_value("-"),
        "Specifies the list of pages to convert. By default, all pages are converted.\n")(
        "encoding,e", po::value<std::string>(&opts.m_encoding)->default_value("UTF8"),
        "Output text encoding:\n \tUTF8\n \tUTF16\nThe default output encoding is UTF8.\n")(
        "format,f", po::value<std::string>(&opts.m_format)->default_value("plain"),
        "Output text formating:\n \tplain\n \twordlist\n \ttextruns\n \txml\nThe default "
        "output format is 'plain' text.\n")(
        "noligatures",
        "Disables expanding of ligatures using a predefined mapping. Default ligatures are: fi, "
        "ff, fl, ffi, ffl, ch, cl, ct, ll, ss, fs, st, oe, OE.\n")(
        "nodehyphen",
        "Disables finding and removing hyphens that split words across two lines. Hyphens are "
        "often used a the end of lines as an indicator that a word spans two lines. Hyphen "
        "detection enables removal of hyphen character and merging of text runs to form a "
        "single word. This option has no effect on Tagged PDF files.\n")(
        "no_dup_remove",
        "Disables removing duplicated text that is frequently used to achieve visual effects "
        "of drop shadow and fake bold.\n")(
        "punct_break", "Treat punctuation (e.g. full stop, comma, semicolon, etc.) as word break "
                       "characters.\n")(
        "remove_hidden_text",
        "Enables removal of text that is obscured by images or rectangles. Since this option "
        "has small performance penalty on performance of text extraction, by default it is "
        "not enabled.\n")(
        "no_invisible_text",
        "Enables removing text that uses rendering mode 3 (i.e. invisible text). Invisible "
        "text is usually used in 'PDF Searchable Images' (i.e. scanned pages with a "
        "corresponding OCR text). As a result, invisible text will be extracted by default.\n")(
        "output_bbox",
        "Include bounding box information for each text element. If the output format is "
        "'XML' the bounding box information will be stored in 'bbox' attribute. If the output "
        "format is 'wordlist' the coordinates of the bounding box will precede the word.\n")(
        "xml_words_as_elements", "Output words as XML elements instead of inline text.\n")(
        "xml_output_styles", "Include font and styling information.\n")(
        "wordcount", "Get the number of words on each page.\n")(
        "charcount", "Get total number of characters on each page.\n")(
        "pageinfo",
        "Get the width, height, media box, crop box, and page rotation for every page.\n")(
        "prefix", po::value<std::string>(),
        "The prefix for output text files. The output filename will be constructed by "
        "appending the prefix string, the page number, and the appropriate file extension "
        "(e.g. myprefix1.txt, myprefix2.xml, etc). The prefix option should be used only for "
        "processing of individual documents. By default, PDF filename will be used as a "
        "prefix.\n")(
        "digits", po::value<SaturatingInt>(&digits),
        "The number of digits used in the page counter portion of the output filename. By "
        "default, new digits are added as needed; however this parameter could be used to "
        "format the page counter field to a uniform width (e.g. myfile0001.txt, "
        "myfile0002.txt, etc).\n")(
        "subfolders",
        "Process all sub-directory for every directory specified in the argument list. By "
        "default, sub-directories are not processed.\n")(
        "clip,c", po::value<std::string>(&opts.m_clip),
        "User definable clip box. The default clip region is crop box of the page.\n")(
        "noprompt",
        "Disables any user input. By default, the application will ask for a valid password "
        "if the password is incorrect.\n")(
        "pass,p", po::value<std::string>(),
        "The password for secured PDF files. Not required if the input document is not "
        "secured using the 'open' password.\n")(
        "extension", po::value<std::string>()->default_value(".pdf"),
        "The default file extension used to process PDF documents. The default extension is "
        "\".pdf\".\n")("verb", po::value<int32_t>(&opts.m_verbosity)->default_value(1),
                       "Set the opt.m_verbosity level to 'arg' (0-2).\n")(
        "version,v", "Print the version information.\n")("help,h",
                                                         "Print a listing of available options.\n");
}

// Relies on the verbosity that po::notify stores; before that call the initial level of 1 would
// keep it silent.
void Echo(AppOptions& opts, const std::string& text) {
    if (opts.m_verbosity >= 2) opts.Message(e_message, text);
}

// The absolute path of an input named on the command line, retried with the input
// extension when it does not exist and has none; empty when neither exists.
fs::path ResolveInput(const std::string& input, const AppOptions& opts) {
    fs::path path = fs::system_complete(input);
    // With ".pdf" as the extension, a missing "report" is retried as "report.pdf", but "report.v2"
    // is not, as ".v2" already counts as an extension.
    if (!fs::exists(path) && !path.has_extension())
        path = fs::system_complete(input + opts.m_extension);
    return fs::exists(path) ? path : fs::path();
}

// Records the inputs named on the command line before any is converted, so that no output
// file replaces one of them.
void RecordInputs(const std::vector<std::string>& inputs, AppOptions& opts) {
    for (const std::string& input : inputs) {
        boost::system::error_code ec;
        const fs::path path = ResolveInput(input, opts);
        // A missing input is passed over silently here; ProcessInput reports it when its turn
        // comes.
        if (path.empty()) continue;
        if (fs::is_directory(path, ec)) {
            // Links are resolved so that a folder reached by two names is recorded under the same
            // path. One that cannot be resolved is left out, without an exception.
            const fs::path real = fs::canonical(path, ec);
            if (!ec) opts.m_input_folders.push_back(real.string());
        } else if (const std::optional<FileId> id = IdentifyFile(path.string())) {
            // Device and inode stand for the file, so a link or a second name for it is still
            // recognised.
            opts.m_input_files.insert(*id);
        }
    }
}

// Says why a folder named on the command line converted nothing, which would otherwise
// pass without a word.
std::string NothingToConvert(const std::string& folder, const WalkTally& tally,
                             const AppOptions& opts) {
    // For the folder /docs, the extension .pdf and no --subfolders this gives "No file in /docs
    // has the extension .pdf"; the hint below follows if the walk left sub-folders out.
    std::string text = "No file in " + PathToUTF8(folder) +
                       (opts.m_subfolders ? " or its sub-folders" : "") + " has the extension " +
                       opts.m_extension;
    if (tally.folders_passed_over != 0)
        text += "; its sub-folders are walked only with --subfolders";
    return text + ".\n";
}

// Runs the walk for one input named on the command line. A failure that no inner level
// handles ends this input only.
void ProcessInput(const std::string& input, AppOptions& opts) {
    try {
        const fs::path path = ResolveInput(input, opts);
        if (path.empty()) {
            // Verbosity 0 silences the message but not the status, so a calling script still sees
            // the failure.
            if (opts.m_verbosity != 0)
                opts.Message(e_error, "Wrong input filename or path: " + input);
            opts.m_status = e_status_read;
            return;
        }
        if (fs::is_directory(path)) {
            // The set guards against loops within one walk. Left filled, it would make a folder
            // covered by an earlier input look already entered.
            opts.m_entered_folders.clear();
            const WalkTally tally = ProcessDirectory(path.string(), std::string(), opts);
            // Finding nothing leaves the status as it is: an empty folder earns a notice, not a
            // failure.
            if (tally.files == 0 && opts.m_verbosity >= 1)
                opts.Message(e_message, NothingToConvert(path.string(), tally, opts));
        } else {
            ProcessFile(path.string(), std::string(), opts);
        }
    } catch (const std::exception& e) {
        // Shown at every verbosity, unlike the message for a missing input.
        opts.Message(e_error, e.what());
        // Replaces a code set earlier for this input, such as 6 for a page, because the last
        // failure counts.
        opts.m_status = e_status_read;
    } catch (...) {
        opts.Message(e_error, "An unknown error encountered.");
        opts.m_status = e_status_read;
    }
}

int RunOptions(int argc, char** argv, AppOptions& opts) {
    // Stands in for opts.m_digits during parsing, since a plain int32_t would get the library's
    // own conversion and not the saturating one.
    SaturatingInt digits{opts.m_digits};
    // 80 is the line width and 40 the least width kept for descriptions; the help text below uses
    // the same pair.
    po::options_description table(80, 40);
    DeclareOptions(table, opts, digits);
    po::positional_options_description positional;
    // -1 lets any number of bare arguments gather under "file...".
    positional.add("file...", -1);

    po::variables_map vm;
    // store fills the map and adds the defaults; the bound variables change at notify. An unknown
    // option or a bad value throws, and AppMain turns that into a message.
    po::store(po::command_line_parser(argc, argv).options(table).positional(positional).run(), vm);
    po::notify(vm);
    if (vm.count("digits")) opts.m_digits = digits.value;

    // A call with no arguments counts as a request for help, and help wins over --version. Both
    // answers come before any folder is created or input examined.
    if (argc == 1 || vm.count("help")) {
        po::options_description help("OPTIONS", 80, 40);
        help.add(table);
        std::ostringstream text;
        text << kPurpose << "Usage: glyphcat [<options>] file...\n\n" << help << kExamples;
        opts.Message(e_message, kBanner);
        opts.Message(e_message, text.str());
        return 0;
    }
    if (vm.count("version")) {
        opts.Message(e_message, kBanner);
        return 0;
    }
    // Reached with options but no file, since a call without arguments has already been answered.
    if (!vm.count("file...")) {
        // A page list that is none (the value of -a forgotten, so that the file was taken
        // for it) fails the run here too, not only each document it would convert.
        const bool pages_refused = !IsPageList(opts.m_pages);
        if (pages_refused)
            opts.Message(e_error, "An illegal value was specified for 'pages' option: " +
                                      opts.m_pages + "\n");
        // The notice needs verbosity 1, while the page-list error above is shown at any level.
        if (opts.m_verbosity >= 1) opts.Message(e_message, "No input files specified.\n");
        return pages_refused ? e_status_option_value : 0;
    }

    // Stays empty without -o and with -o "", and the test before the folder is created relies on
    // that.
    std::string output_text;
    if (vm.count("output")) {
        // Set for an empty name too: -o "" still asks for files, in the folder that AppMain
        // preset.
        opts.m_to_console = false;
        output_text = vm["output"].as<std::string>();
        // An empty folder name is the current folder, never the file-system root.
        if (!output_text.empty()) opts.m_output_folder = fs::system_complete(output_text);
        Echo(opts, "'output' parameter: " + PathToAscii(output_text) + "\n");
    }
    opts.m_subfolders = vm.count("subfolders") != 0;
    if (opts.m_subfolders) Echo(opts, "'subfolders' parameter: true\n");
    if (vm.count("pass")) {
        opts.m_pass = vm["pass"].as<std::string>();
        // The password itself is never shown.
        Echo(opts, "'pass' parameter: ********\n");
    }
    for (const Switch& s : kSwitches) {
        // A switch carries no value, so its count says everything. A field that was true before
        // the call is reset to false when its switch is absent.
        opts.*s.field = vm.count(s.name) != 0;
        if (opts.*s.field) Echo(opts, std::string("'") + s.name + "' parameter: true\n");
    }
    // Holds even when the user typed no --extension, because the option has a default; the echo
    // then shows ".pdf".
    if (vm.count("extension")) {
        opts.m_extension = vm["extension"].as<std::string>();
        if (opts.m_verbosity >= 2)
            std::cout << "'extension' parameter: " << opts.m_extension << "\n";
    }
    if (vm.count("prefix")) {
        opts.m_prefix = vm["prefix"].as<std::string>();
        if (opts.m_verbosity >= 2) std::cout << "'prefix' parameter: " << opts.m_prefix << "\n";
    }
    // XML and xml both end as "xml", and the default UTF8 as "utf8", so later comparisons have to
    // use lower case.
    ToLowerCase(opts.m_format);
    ToLowerCase(opts.m_encoding);
    // as<> would throw for an absent option, which the earlier test for "file..." has ruled out.
    const std::vector<std::string> inputs = vm["file..."].as<std::vector<std::string>>();

    // Leaves the preset current folder alone; a folder named with -o is created with its missing
    // parents.
    if (!output_text.empty() && !opts.m_output_folder.empty()) {
        try {
            if (!fs::exists(opts.m_output_folder)) fs::create_directories(opts.m_output_folder);
        } catch (const std::exception&) {
            opts.Message(e_error, "Failed to create the output directory: " +
                                      PathToAscii(opts.m_output_folder.string()));
            // The value of e_status_output_file, returned before any input is recorded or
            // converted.
            return 3;
        }
    }
    Echo(opts, "Processing... \n");
    // Has to come after m_extension is set, since ResolveInput may append it to a name.
    RecordInputs(inputs, opts);
    // Failures come back through opts.m_status, so it is read after this call.
    ConvertInputs(inputs, opts, &ProcessInput);
    // A run in which an input, a page or an output failed does not report success.
    return opts.m_status;
}

} // namespace

int AppMain(int argc, char** argv, AppOptions& opts) {
    // Set before parsing, so that it holds when -o is absent or empty.
    opts.m_output_folder = fs::current_path();
    try {
        // Has a try block of its own so that a failed start ends in 2 and not in the general code
        // 1.
        plx::Quillo::Initialize();
    } catch (const std::exception&) {
        return 2; // the library cannot start: no message
    }
    plx::Quillo::SetResourcesPath(plx::UString("c:\\"));
    try {
        return RunOptions(argc, argv, opts);
    } catch (const std::exception& e) {
        opts.Message(e_error, e.what());
    } catch (...) {
        opts.Message(e_error, "An unknown error encountered.");
    }
    // Reached after an exception. A run that had recorded 5 ends with 5; a bad command line has
    // recorded nothing and gives 1.
    return opts.m_status != 0 ? opts.m_status : 1;
}

} // namespace glyphcat

// Whole runs of the program on small trace files: which files it leaves, the run log's
// file lines, the configuration summary and the process status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;

std::string fixture(const std::string& name) {
    return test::read_file(std::string(ZYR_TEST_DATA_DIR) + "/trace/" + name);
}

// The two-trace fixture with its date line replaced.
std::string with_date_line(const std::string& date_line) {
    std::string s = fixture("two_traces.rsi");
    const std::string old = "2005 03 15  074  12 34 56 789";
    s.replace(s.find(old), old.size(), date_line);
    return s;
}

// Header of a valid sounding, followed by the given lines.
std::string sounding(const Lines& body) {
    const std::string s = fixture("two_traces.rsi");
    std::string header = s.substr(0, s.find("* TRACE 1"));
    for (const auto& l : body) header += l + "\n";
    return header;
}

const char* kIdebug = "         IDEBUG=1";
// The run-log line of a sounding whose one point is followed directly by "* TRACES END".
const char* kNotClosed = "TRACE #1: 1 POINTS LEFT OUT: NOT CLOSED BEFORE * TRACES END";

TEST(Driver, AMissingInputFileIsReportedAndEndsWithStatusOne) {
    const std::string dir = test::make_temp_dir("e2e_noinput");
    const auto r = test::run_program(dir, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file INPUT.RSI: No such file or directory\n1\n");
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=INPUT.RSI",
                     "INPUT FILE CANNOT BE OPENED: INPUT.RSI - No such file or directory"}));
    EXPECT_FALSE(test::exists(dir + "/INPUT.RSI.OUT"));
}

TEST(Driver, ReadErrorsDeleteTheOutputAndEndWithStatusZero) {
    // The status does not tell a file that could not be read: standard error names it.
    struct Case { std::string file; const char* line; const char* reason; };
    const Case cases[] = {
        {sounding({"  100.000    1.000", "  200.000    1.100"}),
         "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100",
         "it ends before the end of its traces (error code 100)"},
        {"2005 13 15  074  12 34 56 789\n", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS  99",
         "it ends before the end of its traces, with no valid date (error code 99)"},
        {sounding({"  100.000    1.000", "*", "* TRACES END", "FCE ACTUAL:  40.0"}),
         "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS   1", "it has no \"* SESSION END\" line (error code 1)"},
        // An empty file, a lone line end, and line ends of CR alone (one long line).
        {"", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS  99",
         "it ends before the end of its traces, with no valid date (error code 99)"},
        {"\n", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS  99",
         "it ends before the end of its traces, with no valid date (error code 99)"},
        {"2005 03 15  074  12 34 56 789\r 6371.200000\r", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100",
         "it ends before the end of its traces (error code 100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string dir = test::make_temp_dir("e2e_readerr");
        test::write_file(dir + "/INPUT.RSI", c.file);
        const auto r = test::run_program(dir, {});
        EXPECT_EQ(r.status, 0);  // code 30 is recorded but gives status 0
        EXPECT_EQ(r.err, std::string("ZYR_NH: cannot read the input file INPUT.RSI: ") + c.reason + "\n");
        EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"), (Lines{kIdebug, " INPUT FILE=INPUT.RSI", c.line}));
        EXPECT_FALSE(test::exists(dir + "/INPUT.RSI.OUT"));
    }
}

TEST(Driver, NoTraceDeletesTheOutput) {
    const std::string dir = test::make_temp_dir("e2e_notrace");
    test::write_file(dir + "/INPUT.RSI", sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"}));
    const auto r = test::run_program(dir, {});
    EXPECT_EQ(r.status, 0);
    // The status is that of a good file, so a line on standard error names it.
    EXPECT_EQ(r.err, "ZYR_NH: no trace found in the input file INPUT.RSI; nothing is inverted\n");
    // Its one trace is followed directly by "* TRACES END": not closed, it is not kept.
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=INPUT.RSI", kNotClosed, "NO TRACE DATA FOUND."}));
    EXPECT_FALSE(test::exists(dir + "/INPUT.RSI.OUT"));
}

TEST(Driver, TwoTraceSessionFiles) {
    const std::string src = fixture("two_traces.rsi");
    ASSERT_FALSE(src.empty());
    // The echo: every line but the closing "* SESSION END" line, which the profile writer writes last.
    Lines echo = test::read_lines(std::string(ZYR_TEST_DATA_DIR) + "/trace/two_traces.rsi");
    ASSERT_EQ(echo.back().rfind("* SESSION END", 0), 0u);
    echo.pop_back();

    struct Case { std::vector<std::string> args; std::string model_line; };
    const Case cases[] = {
        {{}, "Default magnetic field model: T96 "},
        // One argument leaves the field model unset: it shows as blanks.
        {{"INPUT.RSI"}, "Default magnetic field model:     "},
    };
    for (const auto& c : cases) {
        const std::string dir = test::make_temp_dir("e2e_two");
        test::write_file(dir + "/INPUT.RSI", src);
        test::run_program(dir, c.args);

        const Lines out = test::read_lines(dir + "/INPUT.RSI.OUT");
        ASSERT_GE(out.size(), echo.size());
        EXPECT_EQ(Lines(out.begin(), out.begin() + echo.size()), echo);

        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(Lines(log.begin(), log.begin() + 3),
                  (Lines{kIdebug, " INPUT FILE=INPUT.RSI", "OUTPUT FILE=INPUT.RSI.OUT"}));

        const Lines cfg = test::read_lines(dir + "/ZYR_NH_CFG.TXT");
        ASSERT_EQ(cfg.size(), 7u);
        EXPECT_EQ(cfg[0], c.model_line);
        EXPECT_EQ(cfg[1], "Field line plotting options: None  ");
        EXPECT_EQ(cfg[2], "Pre-specified Dst/IMF/SWE Files?    ");
        EXPECT_EQ(cfg[3], "Kp value used: ");
        // No geospace folder: no data file was found, and none is named.
        EXPECT_EQ(cfg[4], "DST: ");
        EXPECT_EQ(cfg[5], "IMF: ");
        EXPECT_EQ(cfg[6], "SW:  ");
    }
}

TEST(Driver, DayOfYearZeroIsTakenFromTheDate) {
    const std::string dir = test::make_temp_dir("e2e_iday0");
    test::write_file(dir + "/INPUT.RSI", with_date_line("2005 03 15  000  12 34 56 789"));
    test::run_program(dir, {});
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[3], "");
    EXPECT_EQ(log[4], "  NUM_PLASMAGRAM=   1");
    // 789 ms rounds the seconds up.
    EXPECT_EQ(log[6], "         2005  074    03   15   12 34 57");
}

TEST(Driver, WildcardRunVisitsEveryListedFile) {
    const std::string dir = test::make_temp_dir("e2e_wild");
    std::filesystem::create_directory(dir + "/sub");
    test::write_file(dir + "/sub/a.rsi", sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"}));
    test::write_file(dir + "/sub/b.rsi", sounding({"  100.000    1.000"}));
    test::write_file(dir + "/FILELIST.TMP", "a.rsi\r\nb.rsi   \n");
    // The names keep the two blanks of the missing drive in the log; files are found without them.
    const auto r = test::run_program(dir, {"sub/*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=  sub/a.rsi", kNotClosed, "NO TRACE DATA FOUND.", kIdebug,
                     " INPUT FILE=  sub/b.rsi", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100"}));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));
    EXPECT_FALSE(test::exists(dir + "/sub/a.rsi.OUT"));
    EXPECT_FALSE(test::exists(dir + "/sub/b.rsi.OUT"));
}

TEST(Driver, AFolderInPlaceOfAnInputFileIsSkipped) {
    // A folder cannot be opened as a trace file: it is reported and the list goes on.
    const std::string dir = test::make_temp_dir("e2e_folder");
    std::filesystem::create_directories(dir + "/sub/d");
    test::write_file(dir + "/sub/a.rsi", sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"}));
    test::write_file(dir + "/sub/b.rsi", sounding({"  100.000    1.000"}));
    test::write_file(dir + "/FILELIST.TMP", "a.rsi\nd\nb.rsi\n");
    const auto r = test::run_program(dir, {"sub/*"});
    EXPECT_EQ(r.status, 0);  // the read error of the last file records 30, the last code
    EXPECT_EQ(r.err, "ZYR_NH: no trace found in the input file sub/a.rsi; nothing is inverted\n"
                     "ZYR_NH: cannot open the input file sub/d: not a regular file\n"
                     "ZYR_NH: cannot read the input file sub/b.rsi: it ends before the end of its traces (error code 100)\n");
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=  sub/a.rsi", kNotClosed, "NO TRACE DATA FOUND.", kIdebug, " INPUT FILE=  sub/d",
                     "INPUT FILE CANNOT BE OPENED: sub/d - not a regular file", kIdebug, " INPUT FILE=  sub/b.rsi",
                     "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100"}));
    EXPECT_FALSE(test::exists(dir + "/sub/d.OUT"));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));

    const auto single = test::run_program(dir, {"sub"});
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=sub", "INPUT FILE CANNOT BE OPENED: sub - not a regular file"}));
    EXPECT_FALSE(test::exists(dir + "/sub.OUT"));
}

TEST(Driver, NamesLongerThanTheNameFieldAreNotOpened) {
    // A cut name would read, or write, some other file: the 256-character field must hold
    // the whole name and its ".OUT" name. The messages name it whole, as it was given.
    const std::string dir = test::make_temp_dir("e2e_long_name");
    std::string folder;  // 200 characters of nested folders
    for (int i = 0; i < 4; ++i) folder += std::string(49, char('p' + i)) + "/";
    std::filesystem::create_directories(dir + "/" + folder);
    const std::string fits = folder + std::string(52, 'a'), too_long_for_out = folder + std::string(53, 'b'),
                      cut = folder + std::string(100, 'c');
    for (const auto& n : {fits, too_long_for_out}) test::write_file(dir + "/" + n, sounding({"  100.000    1.000"}));
    test::write_file(dir + "/FILELIST.TMP", too_long_for_out + "\n" + cut + "\n" + fits + "\n");
    const auto r = test::run_program(dir, {"*"});
    EXPECT_EQ(r.status, 0);  // the last file's read error, 30, is the last code
    const std::string reason = ": name longer than the 256-character name field\n";
    EXPECT_EQ(r.err, "ZYR_NH: cannot open the input file " + too_long_for_out + reason +
                         "ZYR_NH: cannot open the input file " + cut + reason +
                         "ZYR_NH: cannot read the input file " + fits +
                         ": it ends before the end of its traces (error code 100)\n");
    EXPECT_FALSE(test::exists(dir + "/" + too_long_for_out + ".OU"));
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100");
    EXPECT_NE(std::find(log.begin(), log.end(), "INPUT FILE CANNOT BE OPENED: " + cut + " - name longer than the "
                                                "256-character name field"),
              log.end());
}

TEST(Driver, DayOfYearDisagreeingWithTheDateIsTheFilesReadError) {
    // Like any read error: the file is not counted, names no output, and is named on
    // standard error; the next file is the run's first sounding.
    struct Case { const char* what; std::string bad; const char* line; const char* reason; };
    const Case cases[] = {
        {"day of year", with_date_line("2005 03 15  075  12 34 56 789"), " IDAY DISAGREE WITH DATE.",
         "its day of year disagrees with its date"},
        {"data error", sounding({"  100.000    1.000"}), "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100",
         "it ends before the end of its traces (error code 100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_iday");
        test::write_file(dir + "/bad.rsi", c.bad);
        test::write_file(dir + "/next.rsi", fixture("two_traces.rsi"));
        test::write_file(dir + "/FILELIST.TMP", "bad.rsi\nnext.rsi\n");
        // No geospace folder: the second file ends the run at its geospace step, after its
        // time block.
        const auto r = test::run_program(dir, {"*"});
        EXPECT_EQ(r.status, 18);
        EXPECT_EQ(r.err, std::string("ZYR_NH: cannot read the input file bad.rsi: ") + c.reason +
                             "\nZYR_NH: geospace data for the input file next.rsi: no geospace data folder is given "
                             "(the 8th argument)\n18\n");
        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        ASSERT_GE(log.size(), 9u);
        EXPECT_EQ(Lines(log.begin(), log.begin() + 9),
                  (Lines{kIdebug, " INPUT FILE=bad.rsi", c.line, kIdebug, " INPUT FILE=next.rsi",
                         "OUTPUT FILE=next.rsi.OUT", "", "  NUM_PLASMAGRAM=   1",
                         "UT TIME: YEAR IDAY MONTH DATE   HH:MM:SS"}));
        EXPECT_FALSE(test::exists(dir + "/bad.rsi.OUT"));
    }
}

TEST(Driver, BlankLinesOfTheFileListAreSkipped) {
    // Blank lines name no file: the run is that of the list without them, with no line on
    // standard error of its own, whether the list's folder is the current one or another.
    const std::string no_trace = sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"});
    // The first list has no blank line.
    const char* lists[] = {"a.rsi\nb.rsi\n", "\na.rsi\nb.rsi\n", "a.rsi\n    \nb.rsi\n", "a.rsi\r\n\r\nb.rsi\r\n\r\n",
                           "a.rsi\nb.rsi\n \r\n\n"};
    for (const std::string folder : {"", "sub/"}) {
        std::string expected_log;
        for (const char* list : lists) {
            SCOPED_TRACE(folder + "* with " + ::testing::PrintToString(std::string(list)));
            const std::string dir = test::make_temp_dir("e2e_blank_lines");
            std::filesystem::create_directories(dir + "/sub");
            for (const char* n : {"a.rsi", "b.rsi"}) test::write_file(dir + "/" + folder + n, no_trace);
            test::write_file(dir + "/FILELIST.TMP", list);
            const auto r = test::run_program(dir, {folder + "*"});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "ZYR_NH: no trace found in the input file " + folder + "a.rsi; nothing is inverted\n"
                             "ZYR_NH: no trace found in the input file " + folder + "b.rsi; nothing is inverted\n");
            const std::string log = test::read_file(dir + "/ZYR_INVERSION.LOG");
            if (expected_log.empty()) expected_log = log;
            EXPECT_EQ(log, expected_log);
            EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));
        }
        EXPECT_EQ(std::count(expected_log.begin(), expected_log.end(), '\n'), 8);
    }
}

TEST(Driver, AWildcardRunWithoutItsFileListFailsAndChangesNothing) {
    // The list is looked for before the run log is replaced: the last run's log stays. The
    // line gives the system's reason: a missing list, a folder, a dangling link.
    struct Case { const char* what; const char* reason; };
    for (const Case c : {Case{"missing", "No such file or directory"}, Case{"folder", "not a regular file"},
                         Case{"dangling link", "No such file or directory"}}) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_no_list");
        test::write_file(dir + "/ZYR_INVERSION.LOG", "the last run's log\n");
        const std::string list = dir + "/FILELIST.TMP";
        if (std::string(c.what) == "folder") {
            ASSERT_TRUE(std::filesystem::create_directory(list));
        } else if (std::string(c.what) == "dangling link") {
            ASSERT_EQ(::symlink("gone.txt", list.c_str()), 0);
        }
        const auto r = test::run_program(dir, {"*"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("ZYR_NH: cannot open FILELIST.TMP in the current folder: ") + c.reason + "\n");
        EXPECT_EQ(test::read_file(dir + "/ZYR_INVERSION.LOG"), "the last run's log\n");
        size_t files = 0;  // the run makes no list of its own, nor any other file
        for (const auto& e : std::filesystem::directory_iterator(dir))
            files += e.path().filename() != ".stdout" && e.path().filename() != ".stderr";
        EXPECT_EQ(files, std::string(c.what) == "missing" ? 1u : 2u);
    }
}

TEST(Driver, HelpPrintsTheUsageAndWritesNothing) {
    const std::string dir = test::make_temp_dir("e2e_help");
    test::write_file(dir + "/ZYR_INVERSION.LOG", "the last run's log\n");
    for (const std::string option : {"-h", "--help"}) {
        SCOPED_TRACE(option);
        const auto r = test::run_program(dir, {option, "T96"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("Usage: ZYR_NH [INPUT [MODEL [PROCESS_MODE [DUCT_MODE [FH_SAT [FX_SAT [NCOEF "
                              "[GEOSPACE_DIR]]]]]]]]\n",
                              0),
                  0u);
        for (const char* word : {"  INPUT ", "  MODEL ", "  PROCESS_MODE ", "  DUCT_MODE ", "  FH_SAT ", "  FX_SAT ",
                                 "  NCOEF ", "  GEOSPACE_DIR ", "FILELIST.TMP", "Exit status"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
        EXPECT_EQ(test::read_file(dir + "/ZYR_INVERSION.LOG"), "the last run's log\n");
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().filename() != ".stdout" &&
                                                                            e.path().filename() != ".stderr";
        EXPECT_EQ(files, 1u);
    }
}

}  // namespace
}  // namespace zyr

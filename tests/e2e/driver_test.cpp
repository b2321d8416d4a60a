// Whole runs of the program on small trace files: which files it leaves, the run log's
// file lines, the configuration summary and the process status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

TEST(Driver, NoInputFileEndsTheRunCleanly) {
    const std::string dir = test::make_temp_dir("e2e_noinput");
    const auto r = test::run_program(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"), (Lines{kIdebug, " INPUT FILE=INPUT.RSI"}));
    EXPECT_FALSE(test::exists(dir + "/INPUT.RSI.OUT"));
}

TEST(Driver, ReadErrorsDeleteTheOutputAndEndWithStatusZero) {
    struct Case { std::string file; const char* line; };
    const Case cases[] = {
        {sounding({"  100.000    1.000", "  200.000    1.100"}),
         "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100"},
        {"2005 13 15  074  12 34 56 789\n", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS  99"},
        {sounding({"  100.000    1.000", "*", "* TRACES END", "FCE ACTUAL:  40.0"}),
         "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS   1"},
    };
    for (const auto& c : cases) {
        const std::string dir = test::make_temp_dir("e2e_readerr");
        test::write_file(dir + "/INPUT.RSI", c.file);
        const auto r = test::run_program(dir, {});
        EXPECT_EQ(r.status, 0) << c.line;  // code 30 is recorded but gives status 0
        EXPECT_EQ(r.err, "") << c.line;
        EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"), (Lines{kIdebug, " INPUT FILE=INPUT.RSI", c.line}));
        EXPECT_FALSE(test::exists(dir + "/INPUT.RSI.OUT")) << c.line;
    }
}

TEST(Driver, NoTraceDeletesTheOutput) {
    const std::string dir = test::make_temp_dir("e2e_notrace");
    test::write_file(dir + "/INPUT.RSI", sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"}));
    const auto r = test::run_program(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=INPUT.RSI", "NO TRACE DATA FOUND."}));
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
        // One argument leaves the field model unset: four NULs.
        {{"INPUT.RSI"}, "Default magnetic field model: " + std::string(4, '\0')},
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
        EXPECT_EQ(cfg[2], "Pre-specified Dst/IMF/SWE Files? " + std::string(3, '\0'));
        EXPECT_EQ(cfg[3], "Kp value used: " + std::string(10, '\0'));
        EXPECT_EQ(cfg[4].substr(0, 5), "DST: ");
        EXPECT_EQ(cfg[5].substr(0, 5), "IMF: ");
        EXPECT_EQ(cfg[6].substr(0, 5), "SW:  ");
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
              (Lines{kIdebug, " INPUT FILE=  sub/a.rsi", "NO TRACE DATA FOUND.", kIdebug, " INPUT FILE=  sub/b.rsi",
                     "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100"}));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));
    EXPECT_FALSE(test::exists(dir + "/sub/a.rsi.OUT"));
    EXPECT_FALSE(test::exists(dir + "/sub/b.rsi.OUT"));
}

TEST(Driver, AFolderInPlaceOfAnInputFileEndsTheRun) {
    // A blank line in the list names the folder itself; a folder cannot be opened as a trace
    // file, so the run ends there as for a missing file: no read error, no output file.
    const std::string dir = test::make_temp_dir("e2e_folder");
    std::filesystem::create_directory(dir + "/sub");
    test::write_file(dir + "/sub/a.rsi", sounding({"  100.000    1.000", "* TRACES END", "* SESSION END"}));
    test::write_file(dir + "/sub/b.rsi", sounding({"  100.000    1.000"}));
    test::write_file(dir + "/FILELIST.TMP", "a.rsi\n\nb.rsi\n");
    const auto r = test::run_program(dir, {"sub/*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=  sub/a.rsi", "NO TRACE DATA FOUND.", kIdebug, " INPUT FILE=  sub/"}));
    EXPECT_FALSE(test::exists(dir + "/sub/.OUT"));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));

    const auto single = test::run_program(dir, {"sub"});
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"), (Lines{kIdebug, " INPUT FILE=sub"}));
    EXPECT_FALSE(test::exists(dir + "/sub.OUT"));
}

TEST(Driver, FileWithTracesAfterAReadErrorEndsTheRunAtItsGeospaceStep) {
    const std::string dir = test::make_temp_dir("e2e_after30");
    test::write_file(dir + "/bad.rsi", sounding({"  100.000    1.000"}));
    test::write_file(dir + "/good.rsi", fixture("two_traces.rsi"));
    test::write_file(dir + "/FILELIST.TMP", "bad.rsi\ngood.rsi\n");
    const auto r = test::run_program(dir, {"*"});
    // The recorded code 30 gives status 0, unless the data-file discovery failed with its own code.
    if (r.status != 0) {
        EXPECT_GE(r.status, 2);
        EXPECT_LE(r.status, 19);
        EXPECT_EQ(r.err, std::to_string(r.status) + "\n");
    }
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(Lines(log.begin(), log.begin() + 6),
              (Lines{kIdebug, " INPUT FILE=bad.rsi", "DATA ERRORS FOUND WHILE READING THE FILE. ERROR CODE IS 100",
                     kIdebug, " INPUT FILE=good.rsi", "OUTPUT FILE=good.rsi.OUT"}));
    for (const auto& l : log) EXPECT_NE(l, "SATELLITE POSITION:");
    EXPECT_TRUE(test::exists(dir + "/ZYR_NH_CFG.TXT"));
    EXPECT_TRUE(test::exists(dir + "/good.rsi.OUT"));
    EXPECT_FALSE(test::exists(dir + "/bad.rsi.OUT"));
    EXPECT_TRUE(test::exists(dir + "/FILELIST.TMP"));  // the run returned before its end
}

TEST(Driver, DayOfYearDisagreeingWithTheDateEndsTheWholeRun) {
    const std::string dir = test::make_temp_dir("e2e_iday");
    const std::string bad = with_date_line("2005 03 15  075  12 34 56 789");
    test::write_file(dir + "/bad.rsi", bad);
    test::write_file(dir + "/good.rsi", fixture("two_traces.rsi"));
    test::write_file(dir + "/FILELIST.TMP", "bad.rsi\ngood.rsi\n");
    const auto r = test::run_program(dir, {"*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(test::read_lines(dir + "/ZYR_INVERSION.LOG"),
              (Lines{kIdebug, " INPUT FILE=bad.rsi", "OUTPUT FILE=bad.rsi.OUT", " IDAY DISAGREE WITH DATE."}));
    // The output keeps the echo of the session only; the list is done with.
    Lines echo = test::read_lines(dir + "/bad.rsi");
    echo.pop_back();
    EXPECT_EQ(test::read_lines(dir + "/bad.rsi.OUT"), echo);
    EXPECT_FALSE(test::exists(dir + "/good.rsi.OUT"));
    EXPECT_FALSE(test::exists(dir + "/FILELIST.TMP"));
}

}  // namespace
}  // namespace zyr

// Whole runs through the geospace step: the example sounding with its data folder, and the
// process status when data are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/geospace_fixtures.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";
// Status of a complete run of the example: both traces, with the valley, are inverted.
constexpr int kExampleStatus = 0;

int count_errors(const Lines& log) {
    int n = 0;
    for (const auto& l : log) n += l.rfind("ERROR: ", 0) == 0;
    return n;
}

// A scratch folder holding the example sounding, possibly with another date line.
std::string sounding_dir(const std::string& tag, const std::string& date_line = "") {
    const std::string dir = test::make_temp_dir(tag);
    std::string s = test::read_file(kExamples + "/EXAMPLE.RSI");
    if (!date_line.empty()) {
        size_t at = 0;  // the first record: the first line that is not a comment
        while (s.compare(at, 1, "*") == 0) at = s.find('\n', at) + 1;
        s.replace(at, s.find('\n', at) - at, date_line);
    }
    test::write_file(dir + "/EXAMPLE.RSI", s);
    return dir;
}

// Blanks the Dst of the example's observation hour (day 15, from 12 UT) in the data folder's
// month file; false when the file has no such day.
bool blank_observation_hour(const std::string& root) {
    const std::string dst = root + "/2005-03/Dst2005-03.txt";
    Lines lines = test::read_lines(dst);
    if (lines.size() < 6) return false;
    auto day15 = std::find_if(lines.begin() + 6, lines.end(), [](const std::string& l) { return l.rfind("15 ", 0) == 0; });
    if (day15 == lines.end()) return false;
    day15->replace(3 + 33 + 16, 4, 4, ' ');
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    test::write_file(dst, text);
    return true;
}

TEST(GeospaceRun, ExampleRunsToTheEnd) {
    const std::string dir = sounding_dir("e2e_example");
    const auto r = test::run_program(dir, {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"});
    EXPECT_EQ(r.status, kExampleStatus);
    EXPECT_EQ(r.err, "");
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    EXPECT_EQ(count_errors(log), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "ERROR: Reading Kp index not implemented"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SATELLITE POSITION:"), log.end());
    // Plain text: the fields the run never sets (lines 3 and 4) are blanks.
    EXPECT_EQ(test::read_file(dir + "/ZYR_NH_CFG.TXT").find('\0'), std::string::npos);
    const Lines cfg = test::read_lines(dir + "/ZYR_NH_CFG.TXT");
    ASSERT_EQ(cfg.size(), 7u);
    EXPECT_EQ(cfg[2], "Pre-specified Dst/IMF/SWE Files?    ");
    EXPECT_EQ(cfg[3], "Kp value used: ");
    const std::string month = kExamples + "/geospace/2005-03/";
    EXPECT_EQ(cfg[4], "DST: " + month + "Dst2005-03.txt");
    EXPECT_EQ(cfg[5], "IMF: " + month + "ac_h0_mfi_20050315_v01.cdf");
    EXPECT_EQ(cfg[6], "SW:  " + month + "ac_h0_swe_20050315_v01.cdf");
    for (const char* f : {"EXAMPLE.RSI.OUT", "EXAMPLE.RSI.PRO", "MFD_MESSAGE.LOG"})
        EXPECT_TRUE(test::exists(dir + "/" + f)) << f;
}

TEST(GeospaceRun, MessageFileOfTheExampleDate) {
    const std::string dir = sounding_dir("e2e_mfd");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    std::vector<std::array<int, 24>> days(31);
    for (auto& d : days) d.fill(-3);
    days[14][12] = -17;  // day 15, the hour from 12 UT
    test::write_file(root + "/2005-03/Dst2005-03.txt", test::dst_month_text(2005, 3, days));
    for (const char* model : {"T96", "T01"}) {
        const auto r = test::run_program(dir, {"EXAMPLE.RSI", model, "5", "1", "0", "0", "10", root});
        EXPECT_EQ(r.status, kExampleStatus) << model;
        // 789 ms rounded the seconds up when the time was normalised; the milliseconds stay.
        EXPECT_EQ(test::read_file(dir + "/MFD_MESSAGE.LOG"),
                  "\n --- Messages in getting Dst, IMF and SW parameters ---------------\n"
                  " Date and time of the ZYR observation:\n"
                  "   Date:  3/15/2005\n"
                  "   Day of the year =  74, UT = 12:34:56.  0\n"
                  "\n"
                  "   Dst =  -17\n")
            << model;
    }
}

// The field at the satellite (its gyrofrequency line) of a run whose IMF turns strongly southward
// between one and half an hour before the shifted time; By, Bz and the pressure at the shifted
// time are those of the quiet day.
std::string gyro_line(const std::string& model, bool southward_hour) {
    const std::string dir = sounding_dir("e2e_g1g2");
    const std::string root = dir + "/geospace";
    EXPECT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    if (southward_hour) {
        test::MfiFile f;
        f.records = test::quiet_mfi(2005, 3, 15, 64);
        for (auto& r : f.records)
            if (r.epoch < test::epoch_of(2005, 3, 15, 40500.0)) r.bz = -12.0f;
        EXPECT_TRUE(test::write_mfi(root + "/2005-03/" + test::mfi_name(2005, 3, 15), f));
    }
    const auto r = test::run_program(dir, {"EXAMPLE.RSI", model, "5", "1", "0", "0", "10", root});
    EXPECT_EQ(r.status, kExampleStatus) << model;
    for (const auto& l : test::read_lines(dir + "/ZYR_INVERSION.LOG"))
        if (l.rfind("             GYRO-FREQUENCY(kHz)=", 0) == 0) return l;
    return "";
}

TEST(GeospaceRun, T01TakesG1AndG2OfTheHourBeforeTheShiftedTime) {
    // Only the T01 model reads G1 and G2, which the southward hour raises.
    const std::string t01_quiet = gyro_line("T01", false), t01_driven = gyro_line("T01", true);
    ASSERT_FALSE(t01_quiet.empty());
    EXPECT_NE(t01_quiet, t01_driven);
    const std::string t96_quiet = gyro_line("T96", false), t96_driven = gyro_line("T96", true);
    ASSERT_FALSE(t96_quiet.empty());
    EXPECT_EQ(t96_quiet, t96_driven);
}

TEST(GeospaceRun, MissingDataEndsTheRunWithItsStatus) {
    struct Case {
        const char* what;
        std::string date_line;
        int y, m, d;
        bool previous_day;
        std::string remove;  // file or folder under the data folder
        int status;
        std::string error;  // the second "ERROR: " line, if any
        std::string looked_for;  // the ACE files or patterns standard error names, each under the data folder
        int found_status = kExampleStatus;  // the run's status when the data are found
    };
    const std::string obs = "2005 03 15  074  12 34 56 789";
    const Case cases[] = {
        {"no month folder", obs, 2005, 4, 15, false, "", 18, "", ""},
        {"no Dst file", obs, 2005, 3, 15, false, "2005-03/Dst2005-03.txt", 8, "", ""},
        {"no magnetometer file", obs, 2005, 3, 15, false, "2005-03/ac_h0_mfi_20050315_v01.cdf", 4,
         "ERROR: FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED", "2005-03/ac_h0_mfi_20050315_v*.cdf"},
        {"no solar-wind file", obs, 2005, 3, 15, false, "2005-03/ac_h0_swe_20050315_v01.cdf", 2,
         "ERROR: FAIL TO OPEN CDF FILE FOR SWE DATA. NO SUCH FILE OR FILE CORRUPTED", "2005-03/ac_h0_swe_20050315_v*.cdf"},
        // At this hour the second trace's fit ends early on a profile that turns back.
        {"00:30 on the first, previous day in February", "2005 03 01  060  00 30 00 000", 2005, 3, 1, true, "", 0,
         "", "", 41},
        // The previous day's name is built in the day's month folder, where it is looked for
        // first, then any version of it in its own month folder.
        {"00:30 on the first without the previous day", "2005 03 01  060  00 30 00 000", 2005, 3, 1, true,
         "2005-02/ac_h0_swe_20050228_v01.cdf", 2,
         "ERROR: FAIL TO OPEN CDF FILE FOR SWE DATA. NO SUCH FILE OR FILE CORRUPTED",
         "2005-03/ac_h0_swe_20050228_v01.cdf and 2005-02/ac_h0_swe_20050228_v*.cdf"},
    };
    for (const auto& c : cases) {
        const std::string dir = sounding_dir("e2e_missing", c.date_line);
        const std::string root = dir + "/geospace";
        ASSERT_TRUE(test::make_geospace_day(root, c.y, c.m, c.d, 64, c.previous_day));
        if (!c.remove.empty()) fs::remove(root + "/" + c.remove);
        const auto r = test::run_program(dir, {"EXAMPLE.RSI", "T01", "5", "1", "0", "0", "10", root});
        const int status = c.status ? c.status : c.found_status;
        EXPECT_EQ(r.status, status) << c.what;
        // Standard error says why before the status: the failed reader's text, or what the
        // discovery looked for.
        std::string why;
        if (c.status == 18) why = "no data files: looked for the month folder " + root + "/2005-03/";
        else if (c.status == 8) why = "NO DST DATA FILE. (looked for " + root + "/" + c.remove + ")";
        else if (c.status != 0) {
            std::string looked_for = root + "/" + c.looked_for;
            const std::string both = " and ";
            const size_t and_at = looked_for.find(both);
            if (and_at != std::string::npos) looked_for.insert(and_at + both.size(), root + "/");
            why = c.error.substr(std::string("ERROR: ").size()) + " (looked for " + looked_for + ")";
        }
        std::string err;
        if (c.status != 0) err = "ZYR_NH: geospace data for the input file EXAMPLE.RSI: " + why + "\n";
        else if (status != 0) err = "ZYR_NH: the inversion of trace #2 of the input file EXAMPLE.RSI failed (INVERSION_ERR=14)\n";
        EXPECT_EQ(r.err, status ? err + std::to_string(status) + "\n" : "") << c.what;
        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        const bool discovery_failed = c.status == 18 || c.status == 8;
        EXPECT_EQ(count_errors(log), discovery_failed ? 0 : c.error.empty() ? 1 : 2) << c.what;
        if (!c.error.empty()) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.error), log.end()) << c.what;
        }
        // The run stops at a failed geospace step: no satellite block.
        EXPECT_EQ(std::find(log.begin(), log.end(), "SATELLITE POSITION:") != log.end(), c.status == 0) << c.what;
        EXPECT_TRUE(test::exists(dir + "/ZYR_NH_CFG.TXT")) << c.what;
        EXPECT_EQ(test::read_file(dir + "/MFD_MESSAGE.LOG").empty(), discovery_failed) << c.what;
    }
}

TEST(GeospaceRun, StandardErrorSaysWhyTheStepFailedBeforeTheStatus) {
    // The shortest command names no data folder; a folder without the month's data is named
    // with the month folder looked for; of two failed readers, the one whose code the status is.
    const std::string dir = sounding_dir("e2e_why");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    ASSERT_TRUE(blank_observation_hour(root));
    fs::remove(root + "/2005-03/ac_h0_mfi_20050315_v01.cdf");

    struct Case { const char* what; std::vector<std::string> args; std::string err; };
    const std::string prefix = "ZYR_NH: geospace data for the input file EXAMPLE.RSI: ";
    const Case cases[] = {
        {"no folder", {"EXAMPLE.RSI", "T96"}, prefix + "no geospace data folder is given (the 8th argument)\n18\n"},
        {"no month folder", {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", dir + "/elsewhere"},
         prefix + "no data files: looked for the month folder " + dir + "/elsewhere/2005-03/\n18\n"},
        {"Dst, then IMF", {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", root},
         prefix + "FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED (looked for " + root +
             "/2005-03/ac_h0_mfi_20050315_v*.cdf)\n4\n"},
    };
    for (const auto& c : cases) {
        const auto r = test::run_program(dir, c.args);
        EXPECT_EQ(r.err, c.err) << c.what;
    }
    // The Dst reader's failure, whose code the IMF's replaced, stays in the run log.
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    EXPECT_NE(std::find(log.begin(), log.end(), "ERROR: CANNOT GET VALID DST VALUE FROM THE DST DATA FILE."), log.end());
}

TEST(GeospaceRun, SpecialFilesInTheMonthFolderAreNoDataFiles) {
    // A FIFO, folder, device or socket under a data file's name is never taken (the last version
    // by name would be), never blocks, and as the Dst file counts as missing.
    enum Kind { Fifo, Folder, DevZero, Socket };
    struct Case {
        const char* what;
        std::string name;  // in the month folder
        Kind kind;
        bool replaces;  // the special file takes the place of the real file of that name
        int status;
    };
    const Case cases[] = {
        {"FIFO after the magnetometer file", "ac_h0_mfi_20050315_vzz.cdf", Fifo, false, 0},
        {"folder after the solar-wind file", "ac_h0_swe_20050315_vzz.cdf", Folder, false, 0},
        {"/dev/zero after the magnetometer file", "ac_h0_mfi_20050315_vzz.cdf", DevZero, false, 0},
        {"socket after the solar-wind file", "ac_h0_swe_20050315_vzz.cdf", Socket, false, 0},
        {"FIFO as the only magnetometer file", "ac_h0_mfi_20050315_v01.cdf", Fifo, true, 4},
        {"FIFO as the Dst file", "Dst2005-03.txt", Fifo, true, 8},
        {"folder as the Dst file", "Dst2005-03.txt", Folder, true, 8},
        {"/dev/zero as the Dst file", "Dst2005-03.txt", DevZero, true, 8},
    };
    for (const auto& c : cases) {
        const std::string dir = sounding_dir("e2e_special");
        const std::string month = dir + "/geospace/2005-03/";
        ASSERT_TRUE(test::make_geospace_day(dir + "/geospace", 2005, 3, 15, 64, false));
        const std::string path = month + c.name;
        if (c.replaces) fs::remove(path);
        bool made = false;
        switch (c.kind) {
        case Fifo: made = ::mkfifo(path.c_str(), 0600) == 0; break;
        case Folder: made = ::mkdir(path.c_str(), 0700) == 0; break;
        case DevZero: made = ::symlink("/dev/zero", path.c_str()) == 0; break;
        case Socket: made = test::make_socket_file(path); break;
        }
        if (!made && c.kind == Socket) continue;  // no socket files here
        ASSERT_TRUE(made) << c.what;

        const auto r = test::run_program(dir, {"EXAMPLE.RSI", "T01", "5", "1", "0", "0", "10", dir + "/geospace"});
        EXPECT_EQ(r.status, c.status) << c.what;
        const std::string why = c.status == 4   ? "FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED (looked for " +
                                                      month + "ac_h0_mfi_20050315_v*.cdf)"
                                : c.status == 8 ? "NO DST DATA FILE. (looked for " + month + "Dst2005-03.txt)"
                                                : "";
        EXPECT_EQ(r.err, c.status ? "ZYR_NH: geospace data for the input file EXAMPLE.RSI: " + why + "\n" +
                                        std::to_string(c.status) + "\n"
                                  : "")
            << c.what;
        const Lines cfg = test::read_lines(dir + "/ZYR_NH_CFG.TXT");
        ASSERT_EQ(cfg.size(), 7u) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(cfg[5], "IMF: " + month + "ac_h0_mfi_20050315_v01.cdf") << c.what;
            EXPECT_EQ(cfg[6], "SW:  " + month + "ac_h0_swe_20050315_v01.cdf") << c.what;
        }
        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        if (c.status == 4) {
            EXPECT_EQ(cfg[5], "IMF: ") << c.what;
            EXPECT_NE(std::find(log.begin(), log.end(),
                                "ERROR: FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"),
                      log.end()) << c.what;
        }
        if (c.status == 8) {  // a missing Dst file: no log line, no message block
            EXPECT_EQ(count_errors(log), 0) << c.what;
            EXPECT_EQ(test::read_file(dir + "/MFD_MESSAGE.LOG"), "") << c.what;
        }
    }
}

TEST(GeospaceRun, LongDataFolderPathsGiveTheSameRun) {
    // The example's data under folder paths of these lengths; the files the run writes are those
    // of the example's own folder, and the summary names the data files whole.
    const std::string ref = sounding_dir("e2e_long_ref");
    ASSERT_EQ(test::run_program(ref, {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"}).status,
              kExampleStatus);
    for (size_t length : {90, 105, 115, 1200}) {
        const std::string root = test::make_temp_dir_of_length("e2e_long", length);
        if (root.empty()) GTEST_SKIP() << "the temporary folder's path is too long";
        fs::copy(kExamples + "/geospace", root, fs::copy_options::recursive);
        const std::string dir = sounding_dir("e2e_long");
        const auto r = test::run_program(dir, {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", root});
        EXPECT_EQ(r.status, kExampleStatus) << length;
        EXPECT_EQ(r.err, "") << length;
        for (const char* f : {"EXAMPLE.RSI.OUT", "EXAMPLE.RSI.PRO", "MFD_MESSAGE.LOG", "ZYR_INVERSION.LOG"})
            EXPECT_EQ(test::read_file(dir + "/" + f), test::read_file(ref + "/" + f)) << f << " " << length;
        const Lines cfg = test::read_lines(dir + "/ZYR_NH_CFG.TXT");
        ASSERT_EQ(cfg.size(), 7u) << length;
        const std::string month = root + "/2005-03/";
        EXPECT_EQ(cfg[4], "DST: " + month + "Dst2005-03.txt") << length;
        EXPECT_EQ(cfg[5], "IMF: " + month + "ac_h0_mfi_20050315_v01.cdf") << length;
        EXPECT_EQ(cfg[6], "SW:  " + month + "ac_h0_swe_20050315_v01.cdf") << length;
    }
}

TEST(GeospaceRun, BlankDstHourEndsTheRunWithTheDstStatus) {
    // The observation hour (day 15, from 12 UT) left blank in the Dst file is no value, not 0 nT.
    const std::string dir = sounding_dir("e2e_blank_dst");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    ASSERT_TRUE(blank_observation_hour(root));

    const auto r = test::run_program(dir, {"EXAMPLE.RSI", "T96", "5", "1", "0", "0", "10", root});
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.err, "ZYR_NH: geospace data for the input file EXAMPLE.RSI: CANNOT GET VALID DST VALUE FROM THE DST "
                     "DATA FILE.\n8\n");
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    EXPECT_EQ(count_errors(log), 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "ERROR: CANNOT GET VALID DST VALUE FROM THE DST DATA FILE."),
              log.end());
    const Lines mfd = test::read_lines(dir + "/MFD_MESSAGE.LOG");
    ASSERT_FALSE(mfd.empty());
    EXPECT_EQ(mfd.back(), "   Dst = 9999");
}

}  // namespace
}  // namespace zyr

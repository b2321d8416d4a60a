#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "common/blocks_run.h"
#include "common/textfile.h"
#include "run/run_log.h"
#include "support/test_support.h"

namespace zyr {
namespace {

TEST(RunLog, ErrorLine) {
    struct Case { std::string message, line; };
    const Case cases[] = {
        {"Reading Kp index not implemented", "ERROR: Reading Kp index not implemented"},
        {"Dst file not found   ", "ERROR: Dst file not found"},
        {std::string("C text\0", 7), "ERROR: C text"},
        {"", "ERROR: "},
    };
    const std::string dir = test::make_temp_dir("runlog");
    ASSERT_TRUE(run_log().open(dir + "/ZYR_INVERSION.LOG", TextFile::Mode::Replace));
    for (const auto& c : cases) LOG_ERROR_MESSAGE(c.message);
    run_log().close();
    const auto lines = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line);
}

// The summary as the run leaves it: field model and plot option from the command line,
// two files found, the flag and Kp fields never set, the solar-wind file never found.
void set_run_files() {
    auto& rf = RUN_FILES_BLOCK;
    rf.FIELD_MODEL = "T96 ";
    rf.PLOT_OPTION = "None";
    rf.PRESPECIFIED_FILES.clear_nul();
    rf.KP_TEXT.clear_nul();
    rf.DST_FILE = "/geo/DST/dst0503.dat";
    rf.IMF_FILE = "/geo/ACE/ac_h0_mfi_20050315_v04.cdf";
    rf.SW_FILE.clear_nul();
}

std::string expected_summary() {
    return std::string("Default magnetic field model: T96 \n") + "Field line plotting options: None  \n" +
           "Pre-specified Dst/IMF/SWE Files?    \n" + "Kp value used: \n" + "DST: /geo/DST/dst0503.dat\n" +
           "IMF: /geo/ACE/ac_h0_mfi_20050315_v04.cdf\n" + "SW:  \n";
}

TEST(RunLog, ConfigurationSummaryInTheCurrentFolder) {
    // Written by its plain name: not into the folder WORK_DIR names, which may be another one
    // (a folder "w " trimmed to its sibling "w"), nor lost when WORK_DIR is empty.
    set_run_files();
    const std::string dir = test::make_temp_dir("cfg");
    const std::string other = test::make_temp_dir("cfg_other");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const std::string& work : {other, other + "/", std::string()}) {
        std::remove((dir + "/ZYR_NH_CFG.TXT").c_str());
        WORK_DIR = work;
        WRITE_CONFIG();
        EXPECT_EQ(test::read_file(dir + "/ZYR_NH_CFG.TXT"), expected_summary()) << work;
        EXPECT_FALSE(test::exists(other + "/ZYR_NH_CFG.TXT")) << work;
    }
    // Names never set (one command-line argument: no field model, no data file found) show
    // as blanks; a name that was set shows whole, even a blank one.
    RUN_FILES_BLOCK.FIELD_MODEL.clear_nul();
    RUN_FILES_BLOCK.DST_FILE.clear_nul();
    RUN_FILES_BLOCK.IMF_FILE = " ";
    WRITE_CONFIG();
    ASSERT_EQ(chdir(old), 0);
    const auto lines = test::read_lines(dir + "/ZYR_NH_CFG.TXT");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Default magnetic field model:     ");
    EXPECT_EQ(lines[4], "DST: ");
    EXPECT_EQ(lines[5], "IMF: ");
    EXPECT_EQ(lines[6], "SW:  ");
}

TEST(RunLogDeathTest, ExitTable) {
    // Codes that end the process print their digits on standard error, alone when no reason
    // was recorded.
    for (int n : {1, 2, 18, 19, 40, 41, 100, 103}) {
        EXPECT_EXIT(STOP_WITH_EXIT_CODE(n), testing::ExitedWithCode(n), testing::Eq(std::to_string(n) + "\n"))
            << n;
    }
    EXPECT_EXIT(STOP_WITH_EXIT_CODE(0), testing::ExitedWithCode(0), testing::Eq(std::string()));
    // A reason set for the code goes on the line before its digits; one set for another code
    // (an earlier failure the last code replaced) is not printed.
    set_exit_reason(18, "ZYR_NH: why 18");
    EXPECT_EXIT(STOP_WITH_EXIT_CODE(18), testing::ExitedWithCode(18), testing::Eq(std::string("ZYR_NH: why 18\n18\n")));
    EXPECT_EXIT(STOP_WITH_EXIT_CODE(41), testing::ExitedWithCode(41), testing::Eq(std::string("41\n")));
    set_exit_reason(0, "");
    // The others return without a word; the process then ends with status 0.
    for (int n : {-1, 20, 30, 39, 42, 99, 104, 1000}) {
        testing::internal::CaptureStderr();
        STOP_WITH_EXIT_CODE(n);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << n;
    }
}

}  // namespace
}  // namespace zyr

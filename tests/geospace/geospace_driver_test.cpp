// The geospace step as the run calls it: status table, run-log lines, "MFD_MESSAGE.LOG" and the
// field-model parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/blocks_run.h"
#include "common/textfile.h"
#include "geospace/geospace.h"
#include "geospace_test_util.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;

TEST(GeospaceStatusTable, MessagesAndExitCodes) {
    // Exit code of each status -1 .. -52 (0: left unchanged).
    const int codes[52] = {0,  8,  4,  2,  12, 10, 6,  14, 19, 19, 8,  8,  8,  8,  2,  4,  2,  4,
                           2,  4,  4,  2,  4,  2,  4,  2,  4,  2,  4,  2,  4,  4,  2,  2,  16, 4,
                           4,  4,  2,  2,  2,  17, 17, 17, 19, 17, 17, 17, 17, 17, 17, 17};
    for (int s = -1; s >= -52; --s) {
        FText<120> msg;
        msg.clear_nul();
        int32_t exit_code = 99;
        GET_GEOSPACE_ERROR_MESSAGE(s, msg, exit_code);
        EXPECT_EQ(exit_code, codes[-s - 1] == 0 ? 99 : codes[-s - 1]) << s;
        EXPECT_GT(msg.len_trim(), 10) << s;
        EXPECT_EQ(msg(120), ' ') << s;  // blank-filled
    }
    struct Case { int32_t status; const char* message; };
    const Case texts[] = {
        {-1, "MUST SELECT 3 FILES: DST/IMF/SOLAR WIND DATA."},
        {-14, "CANNOT GET VALID DST VALUE FROM THE DST DATA FILE."},
        {-36, "FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"},
        {-40, "FAIL TO READ CDF FILE FOR SWE DATA"},
        {-47, "END TIME OF PREVIOUS DAY SWE DATA MORE THAN 5 MINUTEE AWAY FROM START TME OF CURRENT DAY SWE DATA"},
        {-52, "Problem locating shifted time, search index is zero"},
    };
    for (const auto& c : texts) {
        FText<120> msg;
        int32_t exit_code = 0;
        GET_GEOSPACE_ERROR_MESSAGE(c.status, msg, exit_code);
        EXPECT_EQ(msg.trimmed(), std::string_view(c.message)) << c.status;
    }
    for (int32_t s : {0, 1, -53, -1000}) {
        FText<120> msg;
        msg = "kept";
        int32_t exit_code = 40;
        GET_GEOSPACE_ERROR_MESSAGE(s, msg, exit_code);
        EXPECT_EQ(exit_code, 40) << s;
        EXPECT_EQ(msg.trimmed(), std::string_view("kept")) << s;
    }
}

// Opens the run log and the message file in dir, runs the step, closes both.
struct StepResult {
    int32_t exit_code;
    Lines log;
    std::string mfd;
};

StepResult run_step(const std::string& dir, const std::string& geospace_dir, const char* model,
                    int32_t exit_code = 0) {
    run_log().open(dir + "/ZYR_INVERSION.LOG", TextFile::Mode::Replace);
    mfd_message_file().open(dir + "/MFD_MESSAGE.LOG", TextFile::Mode::Replace);
    RUN_FILES_BLOCK.GEOSPACE_DIR = geospace_dir;
    RUN_FILES_BLOCK.FIELD_MODEL = model;
    GET_GEOSPACE_DATA(exit_code);
    run_log().close();
    mfd_message_file().close();
    return {exit_code, test::read_lines(dir + "/ZYR_INVERSION.LOG"), test::read_file(dir + "/MFD_MESSAGE.LOG")};
}

std::string mfd_block(const char* dst) {
    return "\n --- Messages in getting Dst, IMF and SW parameters ---------------\n"
           " Date and time of the ZYR observation:\n"
           "   Date:  3/15/2005\n"
           "   Day of the year =  74, UT = 12:34:56.789\n"
           "\n"
           "   Dst = " + std::string(dst) + "\n";
}

TEST(GeospaceStep, T01RunFillsEveryParameter) {
    const std::string dir = test::make_temp_dir("gs_step");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    test::write_file(root + "/2005-03/Dst2005-03.txt",
                     test::dst_month_text(2005, 3, std::vector<std::array<int, 24>>(31, {{-12, -12, -12, -12, -12, -12,
                                          -12, -12, -12, -12, -12, -12, -13, -12, -12, -12, -12, -12, -12, -12, -12,
                                          -12, -12, -12}})));
    test::set_observation(2005, 3, 15, 12, 34, 56, 789);
    auto& mp = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    for (int i = 1; i <= 10; ++i) mp(i) = -100.0f;

    const StepResult r = run_step(dir, root, "T01");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.log, (Lines{"ERROR: Reading Kp index not implemented"}));
    EXPECT_EQ(r.mfd, mfd_block(" -13"));
    EXPECT_EQ(mp(2), -13.0f);  // hour 12 is column 13
    EXPECT_NEAR(mp(1), 1.6726e-6 * 5.0 * 400.0 * 400.0, 0.6);  // quiet wind: about 1.3 nPa
    EXPECT_GT(std::fabs(mp(3)), 0.0f);
    EXPECT_LT(std::fabs(mp(3)), 5.0f);
    EXPECT_LT(std::fabs(mp(4)), 5.0f);
    EXPECT_GT(mp(5), 0.0f);  // G1 and G2 of the quiet hour
    EXPECT_LT(mp(5), 10.0f);
    EXPECT_GE(mp(6), 0.0f);
    EXPECT_LT(mp(6), 10.0f);
    for (int i = 7; i <= 10; ++i) EXPECT_EQ(mp(i), -100.0f) << i;
    const float g1 = mp(5), g2 = mp(6);

    // Another model leaves G1 and G2 as they were.
    mp(5) = 3.5f;
    mp(6) = 4.5f;
    EXPECT_EQ(run_step(dir, root, "T96").exit_code, 0);
    EXPECT_EQ(mp(5), 3.5f);
    EXPECT_EQ(mp(6), 4.5f);
    EXPECT_EQ(run_step(dir, root, "T01 ").exit_code, 0);
    EXPECT_EQ(mp(5), g1);
    EXPECT_EQ(mp(6), g2);

    // An exit code from an earlier input file: back after the discovery, nothing logged or written.
    const StepResult earlier = run_step(dir, root, "T01", 40);
    EXPECT_EQ(earlier.exit_code, 40);
    EXPECT_TRUE(earlier.log.empty());
    EXPECT_EQ(earlier.mfd, "");
}

TEST(GeospaceStep, BothReadersFailing) {
    const std::string dir = test::make_temp_dir("gs_step_fail");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    // A Dst file of another month and no magnetometer file.
    test::write_file(root + "/2005-03/Dst2005-03.txt",
                     test::dst_month_text(2005, 4, test::quiet_dst(2005, 4, 30)));
    std::filesystem::remove(root + "/2005-03/" + test::mfi_name(2005, 3, 15));
    test::set_observation(2005, 3, 15, 12, 34, 56, 789);
    RUN_CONTROL_BLOCK.MODEL_PARAMS(2) = -12.7f;

    const StepResult r = run_step(dir, root, "T96");
    EXPECT_EQ(r.exit_code, 4);  // the IMF step's code stays
    EXPECT_EQ(r.log, (Lines{"ERROR: Reading Kp index not implemented",
                            "ERROR: INCORRECT YEAR AND/OR MONTH OF THE DST DATA.",
                            "ERROR: FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"}));
    // The block is still written, with the Dst left from before, truncated towards zero.
    EXPECT_EQ(r.mfd, mfd_block(" -12"));
}

TEST(GeospaceStep, MillisecondsCountInTheObservationTime) {
    // At 12:00:00.500 the solar wind measured at 12:00:00, 0.25 s of travel upstream of the
    // reference distance, has arrived: the shifted time is 43200.25 s. Without the half second the
    // record would not qualify and the shift would go back about an hour.
    const std::string dir = test::make_temp_dir("gs_msec");
    const std::string root = dir + "/geospace";
    ASSERT_TRUE(test::make_geospace_day(root, 2005, 3, 15, 64, false));
    test::SweFile f;
    f.records = test::quiet_swe(2005, 3, 15, 64);
    const auto imf = test::quiet_mfi(2005, 3, 15, 64);
    const int at = 43200 / 64;  // the record of 12:00:00
    f.records[at].v[0] = -400.0f;
    f.records[at].pos[0] = 66897.6f + 100.0f;
    ASSERT_TRUE(test::write_swe(root + "/2005-03/" + test::swe_name(2005, 3, 15), f));
    test::set_observation(2005, 3, 15, 12, 0, 0, 500);
    const StepResult r = run_step(dir, root, "T96");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NEAR(RUN_CONTROL_BLOCK.MODEL_PARAMS(3), imf[at].by, 1e-3);
    EXPECT_NEAR(RUN_CONTROL_BLOCK.MODEL_PARAMS(4), imf[at].bz, 1e-3);
}

TEST(GeospaceStep, InfoBlockOfAShiftedTime) {
    const std::string dir = test::make_temp_dir("gs_info");
    mfd_message_file().open(dir + "/MFD_MESSAGE.LOG", TextFile::Mode::Replace);
    Vec<float, 10> mp{};
    mp(1) = 1.33808f;
    mp(2) = 999.0f;
    mp(3) = -2.5f;
    mp(4) = 1.25f;
    mp(5) = 5.5f;
    mp(6) = 4.999992f;
    float t_shift = -1782.756f;
    test::set_observation(2005, 3, 15, 12, 34, 56, 789);
    WRITE_INFO(73, t_shift, mp);
    WRITE_INFO(0, t_shift, mp);
    mfd_message_file().close();
    EXPECT_EQ(t_shift, -1782.756f + 86400.0f);  // the caller's value moves into its day
    EXPECT_EQ(test::read_file(dir + "/MFD_MESSAGE.LOG"),
              "   IMF By =  -2.5000\n"
              "   IMF Bz =   1.2500\n"
              "   Dynamic pressure =    1.3381\n\n"
              "   Parameter G1 =    5.5000\n\n"
              "   Parameter G2 =    5.0000\n\n"
              " Backward shifted date and time with solar wind transit time considered:\n"
              "   Day of the year =  73, UT = 23:30:17.242\n"
              " ------------------------------------------------------------------\n\n" +
                  mfd_block(" 999"));
}

}  // namespace
}  // namespace zyr

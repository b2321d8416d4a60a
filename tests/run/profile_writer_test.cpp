/*
 * Tests of WRITE_PROFILE_DATA, which writes a fitted density profile as rows between "* PROFILE
 * START" and "* PROFILE END" markers in the output file, and can also write a position file and a
 * profile file. The fixture fills the shared global blocks (path table, run control, trace and
 * valley) and opens the run log and output file. Each test sets the profile model, picks the trace
 * with ITRACE, calls the writer and reads the rows back. A further call with ITRACE past NTRACE
 * closes the section.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/textfile.h"
#include "run/profile_writer.h"
#include "support/block_setup.h"
#include "support/test_support.h"

namespace zyr {
namespace {

// A straight path of 200 points, 0.01 RE apart, and an exponential profile fitted exactly
// by one coefficient; the writer's rows are read back from the output file.
class ProfileWriter : public ::testing::Test {
protected:
    // The looped tests call this again at the start of each case. Both files are reopened in
    // Replace mode, so each case reads only the text written by its own calls.
    void SetUp() override {
        dir_ = test::make_temp_dir("writer");
        test::fill_ducted_path(200, 0.01f, 40.0f);
        auto& path = RAY_PATH_TABLE;
        for (int i = 1; i <= path.NFL; ++i) {
            // Point i lies at x = 3.0 - 0.01(i - 1), so point 1 is at 3.0 RE and point 200 at 1.01
            // RE, on a straight line with y = 0 and z = 1.
            path.PATH_XGSM(i) = 3.0 - 0.01 * (i - 1);
            path.PATH_YGSM(i) = 0.0;
            path.PATH_ZGSM(i) = 1.0;
        }
        TILT_PI_BLOCK.PI8 = 3.141592653589793;
        RUN_CONTROL_BLOCK.INPUT_FILE = dir_ + "/S.RSI";
        RUN_CONTROL_BLOCK.IDEBUG = 1;
        RUN_CONTROL_BLOCK.INVERSION_ERR = 0;
        // The writer echoes this as the "PROCESS_MODE=5" line after the section start.
        RUN_CONTROL_BLOCK.PROCESS_MODE = 5;
        // The writer copies this line after "* INVERSIONS END", as the last line of the output
        // file.
        TRACE_BLOCK.LASTLINE = "* SESSION END";
        // NPTS(2) = 0 together with NTRACE = 1 gives a one-trace run; the two-trace tests set
        // NPTS(2) to 10.
        TRACE_BLOCK.NPTS(1) = 10;
        TRACE_BLOCK.NPTS(2) = 0;
        TRACE_BLOCK.NTRACE = 1;
        VALLEY_BLOCK = ValleyBlock{};
        ASSERT_TRUE(run_log().open(dir_ + "/log", TextFile::Mode::Replace));
        ASSERT_TRUE(output_file().open(dir_ + "/S.RSI.OUT", TextFile::Mode::Replace));
    }
    // The profile has one coefficient, A(1) = -1, and RM always lies one unit above RS. The valley
    // tests pass the valley width as rs.
    void set_profile(float fstart, float fend, float rs) {
        auto& pm = PROFILE_MODEL_BLOCK;
        pm.NCOEF = 1;
        pm.FSTART = fstart;
        pm.FEND = fend;
        pm.RS = rs;
        pm.RM = rs + 1.0f;
        pm.A(1) = -1.0f;
    }
    // fN column of the rows between the profile markers of the output file.
    std::vector<float> written_fn() {
        run_log().close();
        output_file().close();
        std::vector<float> fn;
        bool in = false;
        for (const auto& l : test::read_lines(dir_ + "/S.RSI.OUT")) {
            // rfind with position 0 is a prefix test: it returns 0 only when the line starts with
            // the marker.
            if (l.rfind("* PROFILE START", 0) == 0) { in = true; continue; }
            if (l.rfind("* PROFILE END", 0) == 0) in = false;
            if (in && l.size() >= 115 && l.rfind("PROCESS_MODE=", 0) != 0) fn.push_back(std::stof(l.substr(106, 9)));
        }
        return fn;
    }
    // Reads R from the first 8 columns. Only the output file is closed, so a test that reads the
    // log afterwards must close the run log itself.
    std::vector<float> written_r() {
        output_file().close();
        std::vector<float> r;
        bool in = false;
        for (const auto& l : test::read_lines(dir_ + "/S.RSI.OUT")) {
            if (l.rfind("* PROFILE START", 0) == 0) { in = true; continue; }
            if (l.rfind("* PROFILE END", 0) == 0) in = false;
            if (in && l.size() >= 8 && l.rfind("PROCESS_MODE=", 0) != 0) r.push_back(std::stof(l.substr(0, 8)));
        }
        return r;
    }
    // An ITRACE one past the last trace makes the writer close the output: "* PROFILE END", "*
    // INVERSIONS END" and then LASTLINE.
    void closing_call() {
        TRACE_BLOCK.ITRACE = TRACE_BLOCK.NTRACE + 1;
        WRITE_PROFILE_DATA();
    }
    std::string dir_;
};

TEST_F(ProfileWriter, OutwardGridOfOneTrace) {
    set_profile(12.3f, 59.5f, 0.0f);
    TRACE_BLOCK.ITRACE = 1;
    WRITE_PROFILE_DATA();
    closing_call();
    // Outward from FSTART: 12.3 is the first row, the grid gives the even values 14..58 that lie
    // strictly inside the band, and 59.5 is the last row, 25 rows in all.
    std::vector<float> expected = {12.3f};
    for (int f = 14; f <= 58; f += 2) expected.push_back(float(f));
    expected.push_back(59.5f);
    EXPECT_EQ(written_fn(), expected);
    const auto lines = test::read_lines(dir_ + "/S.RSI.OUT");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("* INVERSIONS START (R[RE]", 0), 0u);
    EXPECT_EQ(lines[1], "* PROFILE START 1");
    EXPECT_EQ(lines[2], "PROCESS_MODE=5");
    // The exact text is checked, including the two trailing blanks.
    EXPECT_EQ(lines[lines.size() - 3], "* PROFILE END 1  ");
    EXPECT_EQ(lines[lines.size() - 2], "* INVERSIONS END");
    EXPECT_EQ(lines.back(), "* SESSION END");
    // The start row at the satellite is the position file's row.
    const auto pos = test::read_lines(dir_ + "/S.RSI.POS");
    ASSERT_EQ(pos.size(), 1u);
    // lines[3] is the first profile row after the PROCESS_MODE line, that is, the FSTART row at
    // the satellite.
    EXPECT_EQ(pos[0], lines[3]);
    const auto pro = test::read_lines(dir_ + "/S.RSI.PRO");
    ASSERT_GE(pro.size(), 3u);
    EXPECT_EQ(pro[0].rfind("LSHELL=", 0), 0u);
    EXPECT_EQ(pro[1].size(), 124u);
}

TEST_F(ProfileWriter, InwardGridOfTheFirstOfTwoTraces) {
    set_profile(12.3f, 60.4f, 0.0f);
    TRACE_BLOCK.NTRACE = 2;
    TRACE_BLOCK.NPTS(2) = 10;
    TRACE_BLOCK.ITRACE = 1;
    WRITE_PROFILE_DATA();
    // Trace 1 of two runs inward from FEND: 60.4, then 60 down to 14 in steps of 2, then 12.3. 60
    // is a grid row because it lies below 60.4.
    std::vector<float> expected = {60.4f};
    for (int f = 60; f >= 14; f -= 2) expected.push_back(float(f));
    expected.push_back(12.3f);
    EXPECT_EQ(written_fn(), expected);
}

TEST_F(ProfileWriter, GridRowOnTheBandEdgeRepeatsTheEdgeRow) {
    // A start on the 5 kHz grid (outward) or a whole-kHz end (inward) is written twice: once
    // as the edge row, once as the first grid row.
    struct Case { int ntrace; float fstart, fend; std::vector<float> first; };
    const Case cases[] = {
        {1, 12.0f, 59.5f, {12.0f, 12.0f, 14.0f}},
        {2, 12.3f, 60.0f, {60.0f, 60.0f, 58.0f}},
    };
    for (const auto& c : cases) {
        SetUp();
        set_profile(c.fstart, c.fend, 0.0f);
        TRACE_BLOCK.NTRACE = c.ntrace;
        TRACE_BLOCK.NPTS(2) = c.ntrace == 2 ? 10 : 0;
        TRACE_BLOCK.ITRACE = 1;
        WRITE_PROFILE_DATA();
        const std::vector<float> fn = written_fn();
        ASSERT_GE(fn.size(), 3u) << c.fend;
        EXPECT_EQ(std::vector<float>(fn.begin(), fn.begin() + 3), c.first) << c.fend;
        // Whatever the direction, the last row is the far end of the band: FEND outward, FSTART
        // inward.
        EXPECT_EQ(fn.back(), c.ntrace == 1 ? c.fend : c.fstart) << c.fend;
    }
}

TEST_F(ProfileWriter, ValleyRowsOutwardFromTheSatellite) {
    set_profile(30.0f, 80.0f, 0.6f);
    auto& v = VALLEY_BLOCK;
    v.HALF_WIDTH1 = 0.25f;
    v.WIDTH = 0.6f;
    v.HALF_WIDTH2 = 0.35f;
    v.VALLEY_S0 = 0.25f;
    v.VALLEY_EXP = 2.0f;
    v.NE_FVS1 = 20.0f;
    v.NE_FVS2 = 0.01238f * 900.0f;
    v.NE_FVM = 5.0f;
    TRACE_BLOCK.NTRACE = 2;
    TRACE_BLOCK.NPTS(2) = 10;
    TRACE_BLOCK.ITRACE = 2;
    WRITE_PROFILE_DATA();
    std::vector<float> r = written_r();
    // Trace 2 runs outward from the satellite. Rows step by 0.1 from 0 and add the edge at
    // HALF_WIDTH1 (0.25). They then step by 0.1 from that edge, 0.35, 0.45 and 0.55, and end at
    // WIDTH (0.6).
    const std::vector<float> valley = {0.0f, 0.1f, 0.2f, 0.25f, 0.35f, 0.45f, 0.55f, 0.6f};
    ASSERT_GE(r.size(), valley.size());
    for (size_t i = 0; i < valley.size(); ++i) EXPECT_NEAR(r[i], valley[i], 1e-6) << i;
    // No position file: the start row lies at the valley's far edge.
    EXPECT_FALSE(test::exists(dir_ + "/S.RSI.POS"));
}

// A start at 9000 kHz gives a density too large for its ten-column field. The field, from column
// 115 of the first profile row, is then filled with asterisks.
TEST_F(ProfileWriter, HugeDensityIsWrittenAsAsterisks) {
    set_profile(9000.0f, 9100.0f, 0.0f);
    TRACE_BLOCK.ITRACE = 1;
    WRITE_PROFILE_DATA();
    closing_call();
    const auto lines = test::read_lines(dir_ + "/S.RSI.OUT");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3].substr(115), "**********");
}

TEST_F(ProfileWriter, FailedTraceWritesOnlyTheClosingLine) {
    set_profile(12.3f, 59.5f, 0.0f);
    // A nonzero INVERSION_ERR leaves out the whole inversion section, so only LASTLINE is written.
    RUN_CONTROL_BLOCK.INVERSION_ERR = 16;
    TRACE_BLOCK.ITRACE = 1;
    WRITE_PROFILE_DATA();
    closing_call();
    EXPECT_EQ(test::read_lines(dir_ + "/S.RSI.OUT"), std::vector<std::string>{"* SESSION END"});
}

TEST_F(ProfileWriter, SpanOfAFewFloatStepsWritesBothEndRows) {
    // 300 to 300.0002 kHz is about seven float steps: the frequency step, 2^-17 kHz, no
    // longer moves fN. Each grid still ends at its end row; trace 1's FSTART row, at the
    // satellite, is the position file's row.
    struct Case { int itrace; float first_r, last_r; };
    for (const Case c : {Case{1, 1.0f, 0.0f}, Case{2, 0.0f, 1.0f}}) {
        SetUp();
        set_profile(300.0f, 300.0002f, 0.0f);
        TRACE_BLOCK.NTRACE = 2;
        TRACE_BLOCK.NPTS(2) = 10;
        TRACE_BLOCK.ITRACE = c.itrace;
        WRITE_PROFILE_DATA();
        const std::vector<float> r = written_r();
        ASSERT_GE(r.size(), 2u) << c.itrace;
        EXPECT_EQ(r.front(), c.first_r) << c.itrace;
        EXPECT_EQ(r.back(), c.last_r) << c.itrace;
        const auto pos = test::read_lines(dir_ + "/S.RSI.POS");
        ASSERT_EQ(pos.size(), 1u) << c.itrace;
        EXPECT_EQ(pos[0].substr(0, 8), "   0.000") << c.itrace;
        // The position row is 128 characters wide for trace 1 and 125 for trace 2.
        EXPECT_EQ(pos[0].size(), c.itrace == 1 ? 128u : 125u) << c.itrace;
    }
}

TEST_F(ProfileWriter, ProfileEndsAtItsRowLimitWithALogLine) {
    // GHz frequencies at the 2 kHz step, and a valley thousands of RE wide at 0.1 RE, would
    // each give hundreds of thousands of rows.
    struct Case { int ntrace, itrace; float fstart, fend, width; };
    const Case cases[] = {
        {1, 1, 1.1e7f, 3.3e7f, 0.0f},
        {2, 1, 1.1e7f, 3.3e7f, 0.0f},
        {2, 2, 30.0f, 80.0f, 1.0e4f},
    };
    for (const auto& c : cases) {
        SetUp();
        set_profile(c.fstart, c.fend, c.width);
        // Each half width is half the valley width, so the valley rows run at 0.1 RE steps across
        // 1e4 RE.
        VALLEY_BLOCK.WIDTH = c.width;
        VALLEY_BLOCK.HALF_WIDTH1 = c.width * 0.5f;
        VALLEY_BLOCK.HALF_WIDTH2 = c.width * 0.5f;
        TRACE_BLOCK.NTRACE = c.ntrace;
        TRACE_BLOCK.NPTS(2) = c.ntrace == 2 ? 10 : 0;
        TRACE_BLOCK.ITRACE = c.itrace;
        WRITE_PROFILE_DATA();
        // 20000 rows are written in every case, and the section is still closed by its PROFILE END
        // marker.
        EXPECT_EQ(written_r().size(), 20000u) << c.itrace;
        const auto out = test::read_lines(dir_ + "/S.RSI.OUT");
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().rfind("* PROFILE END", 0), 0u) << c.itrace;
        run_log().close();
        const auto log = test::read_lines(dir_ + "/log");
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "PROFILE CUT AT 20000 ROWS FOR TRACE #" + std::to_string(c.itrace));
    }
}

TEST_F(ProfileWriter, EndAtOrBelowStartNeverLoops) {
    // The end equals the start, lies below it, or is written a hair above it. At most the two end
    // rows may appear, so the grid loop must stop at once.
    for (float fend : {12.3f, 10.0f, 12.3000002f}) {
        SetUp();
        set_profile(12.3f, fend, 0.0f);
        TRACE_BLOCK.ITRACE = 1;
        WRITE_PROFILE_DATA();
        closing_call();
        EXPECT_LE(written_fn().size(), 2u);
    }
}

}  // namespace
}  // namespace zyr

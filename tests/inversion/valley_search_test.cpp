// The valley width search of the second trace: a two-trace fixture whose valley follows the
// model exactly, the log it leaves, the rows written for it, and the searches that cannot end.
#include <gtest/gtest.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/textfile.h"
#include "inversion/invert.h"
#include "inversion/profile_model.h"
#include "inversion/valley.h"
#include "run/profile_writer.h"
#include "support/block_setup.h"
#include "support/test_support.h"

namespace zyr {
namespace {

constexpr float kFh = 40.0f;      // gyrofrequency along the path of trace 2, kHz
constexpr float kFstart = 30.0f;  // plasma frequency at the satellite, kHz
constexpr double kH1 = 0.5;       // scale of the first trace's profile fN = FSTART exp(s/H), RE
constexpr double kH2 = 0.4;       // scale of the second trace's profile beyond the valley, RE
constexpr float kBottom = 0.2f;   // distance of the lowest gyrofrequency along direction 2, RE

// X-mode group index along the field, d(mu f)/df with mu^2 = 1 - fN^2/((f - fH) f).
double x_group_index(double f, double fn2, double fh) {
    const double d = (f - fh) * f;
    const double mu = std::sqrt(1.0 - fn2 / d);
    return mu + f * (fn2 * (2.0 * f - fh) / (d * d)) / (2.0 * mu);
}

// Group path of X-mode frequency f through fN = FSTART exp(s/H) in a uniform field, from the
// profile start to reflection.
double profile_range(double f, double H) {
    const double g = f * (f - kFh);
    return H * (std::acosh(std::sqrt(g) / kFstart) + kFh / (2.0 * (f - kFh)) * std::sqrt(1.0 - kFstart * kFstart / g));
}

// The valley's share by the 16-point rule over fN^2 on both sides, nodes from GSL.
double valley_share(double f, double hw1, double hw2, double fvs2, double fvm2) {
    gsl_integration_glfixed_table* t = gsl_integration_glfixed_table_alloc(16);
    double total = 0.0;
    for (double hw : {hw1, hw2}) {
        if (hw == 0.0) continue;
        const double d = fvs2 - fvm2;
        double sum = 0.0;
        for (size_t k = 0; k < 16; ++k) {
            double v = 0.0, w = 0.0;
            gsl_integration_glfixed_point(0.0, 1.0, k, &v, &w, t);
            const double fn2 = fvs2 - d * v * v;
            const double ds_dfn2 = 0.5 * hw / std::sqrt((fn2 - fvm2) * d);
            sum += w * v * x_group_index(f, fn2, kFh) * ds_dfn2;
        }
        total += 2.0 * d * sum;
    }
    gsl_integration_glfixed_table_free(t);
    return total;
}

class ValleyWidthSearch : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::make_temp_dir("valley_search");
        ASSERT_TRUE(run_log().open(dir_ + "/log", TextFile::Mode::Replace));
        auto& path = RAY_PATH_TABLE;
        path = {};
        test::fill_ducted_path(4000, 0.001f, kFh);
        for (int i = 1; i <= path.NFL; ++i) {
            path.PATH_XGSM(i) = -3.0 - 0.001 * (i - 1);
            path.PATH_ZGSM(i) = 0.5;
        }
        // Direction 2 of the field line: the lowest gyrofrequency lies kBottom from the
        // satellite. The path itself is kept uniform so that the valley has a closed form.
        auto& fl = FIELD_LINE_TABLES;
        fl.FL_NPTS(2) = 100;
        for (int i = 1; i <= 100; ++i) {
            fl.FL_DIST(2, i) = 0.01f * float(i - 1);
            const float d = fl.FL_DIST(2, i) - kBottom;
            fl.FL_FH(2, i) = 35.0f + 10.0f * d * d;
        }
        auto& rc = RUN_CONTROL_BLOCK;
        rc.FH_SAT = kFh;
        rc.RI_SAT = 1.5707964f;
        rc.PROCESS_MODE = 5;
        rc.NCOEF_MAX = 10;
        rc.INVERSION_ERR = 0;
        rc.IDEBUG = 1;
        rc.INPUT_FILE = dir_ + "/S.RSI";
        RUN_FILES_BLOCK.BATCH_MODE = true;
        TILT_PI_BLOCK.PI8 = 3.141592653589793;
        TRACE_BLOCK.NTRACE = 2;
        TRACE_BLOCK.ITRACE = 2;
        TRACE_BLOCK.NPTS(1) = TRACE_BLOCK.NPTS(2) = 40;
        TRACE_BLOCK.LASTLINE = "* SESSION END";
        auto& sf = START_FREQ_BLOCK;
        const float fx0 = (kFh + std::sqrt(kFh * kFh + 4.0f * kFstart * kFstart)) / 2.0f;
        for (int i = 1; i <= 10; ++i) sf.TRACE_FSTART(i) = fx0;
        for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_O(i) = sf.RANGE_X(i) = sf.RANGE_Z(i) = 0.0f;
        VALLEY_BLOCK = {};
        EFFECT_PARAMETERS = {};
        // The first trace's result: fN = FSTART exp(s/H1) out to 150 kHz.
        auto& pm = PROFILE_MODEL_BLOCK;
        pm = {};
        pm.NCOEF = 1;
        pm.FSTART = kFstart;
        pm.FEND = 150.0f;
        pm.FSTART2 = pm.FSTART * pm.FSTART;
        pm.FEND2 = pm.FEND * pm.FEND;
        pm.RM = float(kH1 * std::log(150.0 / kFstart));
        pm.A(1) = -pm.RM;
    }
    // Trace 2: 40 X-mode points whose ranges cross a valley of far half-width hw2 and then
    // the profile of scale H2.
    void load_trace(double hw1, double hw2, double fvm2) {
        auto& sf = START_FREQ_BLOCK;
        const float f0 = sf.TRACE_FSTART(1) + 1.0f;
        for (int i = 1; i <= 40; ++i) {
            const float f = f0 * std::pow(200.0f / f0, float(i - 1) / 39.0f);
            sf.FREQ_W(i) = f;
            // the sum falls short of the width where the group index nears 1: the width then
            const double valley =
                hw1 + hw2 > 0.0 ? std::max(valley_share(f, hw1, hw2, kFstart * kFstart, fvm2), hw1 + hw2) : 0.0;
            sf.RANGE_X(i) = float(valley + profile_range(f, kH2));
        }
    }
    std::vector<std::string> log_lines() {
        run_log().close();
        return test::read_lines(dir_ + "/log");
    }
    static int count(const std::vector<std::string>& lines, const std::string& start) {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(start, 0) == 0;
        return n;
    }
    static std::string last(const std::vector<std::string>& lines, const std::string& start) {
        std::string found;
        for (const auto& l : lines)
            if (l.rfind(start, 0) == 0) found = l;
        return found;
    }
    static std::string first(const std::vector<std::string>& lines, const std::string& start) {
        for (const auto& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return "";
    }
    static std::string fixed(const char* label, float a, float b) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s%12.6f%12.6f", label, double(a), double(b));
        return buf;
    }
    std::string dir_;
};

TEST_F(ValleyWidthSearch, FindsTheFarHalfWidthOfAMatchingValley) {
    // The valley leaves the satellite with the first profile's slope: FVM^2 = FSTART^2 (1 - HW1/H1);
    // it meets the second profile with that profile's slope when HW2 = H2 (1 - FVM^2/FSTART^2).
    const double fvm2 = kFstart * kFstart * (1.0 - double(kBottom) / kH1);
    const double hw2 = kH2 * (1.0 - fvm2 / (kFstart * kFstart));  // 0.16 RE
    load_trace(kBottom, hw2, fvm2);
    INVERT();
    ASSERT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 0);
    const ValleyBlock& v = VALLEY_BLOCK;
    EXPECT_EQ(v.HALF_WIDTH1, FIELD_LINE_TABLES.FL_DIST(2, 21));
    EXPECT_NEAR(v.FVM_SQ, fvm2, 0.05);
    EXPECT_NEAR(v.HALF_WIDTH2, hw2, 2e-3);
    EXPECT_EQ(v.WIDTH, v.HALF_WIDTH1 + v.HALF_WIDTH2);
    EXPECT_EQ(PROFILE_MODEL_BLOCK.RS, v.WIDTH);
    EXPECT_NEAR(v.FVS2, kFstart, 1e-3);
    // The profile beyond the valley is the second trace's.
    const auto& pm = PROFILE_MODEL_BLOCK;
    for (float fn : {40.0f, 80.0f, 150.0f}) {
        float r = 0.0f;
        GET_FN_R(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, fn, r);
        EXPECT_NEAR(r, v.WIDTH + kH2 * std::log(fn / kFstart), 3e-3) << fn;
    }
    // Every point carries its valley share, and the net ranges are the profile's.
    for (int i = 1; i <= pm.NFQX; ++i) {
        EXPECT_GE(pm.PCX_V(i), v.WIDTH) << i;
        EXPECT_NEAR(pm.RX(i) - pm.PCX_V(i), profile_range(pm.FQ(i), kH2), 3e-3) << i;
    }

    const auto lines = log_lines();
    const int passes = count(lines, "POINTS USED FOR INVERSION:");
    EXPECT_GT(passes, 2);
    EXPECT_EQ(count(lines, "VALLEY WIDTH (W),DEPTH (FVM)="), passes);
    EXPECT_EQ(count(lines, "VALLEY CONTRIBUTION TO VIRTUAL RANGE:"), passes);
    EXPECT_EQ(count(lines, "NET VIRTUAL RANGE:"), passes);
    // The first trial is the middle of [0, 2 HW1]; the last is the accepted valley.
    EXPECT_EQ(first(lines, "          (HALF_WIDTH2,FVS2)="),
              fixed("          (HALF_WIDTH2,FVS2)=", v.HALF_WIDTH1, v.FVS2));
    EXPECT_EQ(last(lines, "VALLEY WIDTH (W),DEPTH (FVM)="), fixed("VALLEY WIDTH (W),DEPTH (FVM)=", v.WIDTH, v.FVM));
    EXPECT_EQ(last(lines, "          (HALF_WIDTH1,FVS1)="), fixed("          (HALF_WIDTH1,FVS1)=", v.HALF_WIDTH1, v.FVS1));
    EXPECT_EQ(last(lines, "          (HALF_WIDTH2,FVS2)="), fixed("          (HALF_WIDTH2,FVS2)=", v.HALF_WIDTH2, v.FVS2));
    EXPECT_EQ(count(lines, "--------- VALLEY PARAMETERS -----------"), 1);
    EXPECT_EQ(last(lines, "   WIDTH,DEPTH="), fixed("   WIDTH,DEPTH=", v.WIDTH, v.FVM));
    EXPECT_EQ(last(lines, "       W1,FVS1="), fixed("       W1,FVS1=", v.HALF_WIDTH1, v.FVS1));
    EXPECT_EQ(last(lines, "       W2,FVS2="), fixed("       W2,FVS2=", v.HALF_WIDTH2, v.FVS2));
    // The valley block comes before the profile block, separated by a blank line.
    size_t at = 0;
    while (at < lines.size() && lines[at] != "--------- VALLEY PARAMETERS -----------") ++at;
    ASSERT_LT(at + 5, lines.size());
    EXPECT_EQ(lines[at + 4], "");
    EXPECT_EQ(lines[at + 5], "--------- PROFILE PARAMETERS ----------");
    // A contribution record holds five "(frequency share)" pairs.
    size_t c = 0;
    while (c < lines.size() && lines[c] != "VALLEY CONTRIBUTION TO VIRTUAL RANGE:") ++c;
    ASSERT_LT(c + 1, lines.size());
    EXPECT_EQ(lines[c + 1].size(), 5u * 17u);
    EXPECT_EQ(lines[c + 1][0], '(');

    // Written outward from the satellite: valley rows from 0 to WIDTH, then the profile.
    ASSERT_TRUE(run_log().open(dir_ + "/log", TextFile::Mode::Replace));
    ASSERT_TRUE(output_file().open(dir_ + "/S.RSI.OUT", TextFile::Mode::Replace));
    WRITE_PROFILE_DATA();
    run_log().close();
    output_file().close();
    std::vector<float> r, fn;
    bool in = false;
    for (const auto& l : test::read_lines(dir_ + "/S.RSI.OUT")) {
        if (l == "* PROFILE START 2") { in = true; continue; }
        if (l.rfind("* PROFILE END", 0) == 0) in = false;
        if (in && l.size() >= 115 && l.rfind("PROCESS_MODE=", 0) != 0) {
            r.push_back(std::stof(l.substr(0, 8)));
            fn.push_back(std::stof(l.substr(106, 9)));
        }
    }
    ASSERT_GE(r.size(), 6u);
    const std::vector<float> valley_r = {0.0f, 0.1f, 0.2f, 0.3f, v.WIDTH};
    for (size_t i = 0; i < valley_r.size(); ++i) EXPECT_NEAR(r[i], valley_r[i], 6e-4) << i;
    EXPECT_NEAR(fn[0], kFstart, 1e-3);                // the satellite edge
    EXPECT_NEAR(fn[2], std::sqrt(fvm2), 2e-2);        // the bottom
    EXPECT_LT(fn[2], fn[1]);
    EXPECT_LT(fn[2], fn[3]);
    EXPECT_NEAR(fn[4], v.FVS2, 1e-3);                 // the far edge
    EXPECT_NEAR(r[5], v.WIDTH, 6e-4);                 // the profile's start row
    for (size_t i = 6; i < r.size(); ++i) EXPECT_GE(r[i], r[i - 1]) << i;
}

// Without a bottom away from the satellite the bracket is [0, 0.5] RE.
TEST_F(ValleyWidthSearch, NoBottomBracketsHalfAnEarthRadius) {
    auto& fl = FIELD_LINE_TABLES;
    for (int i = 1; i <= 100; ++i) fl.FL_FH(2, i) = 35.0f + float(i);
    load_trace(0.0, 0.0, 0.0);
    INVERT();
    const ValleyBlock& v = VALLEY_BLOCK;
    EXPECT_EQ(v.HALF_WIDTH1, 0.0f);
    EXPECT_EQ(v.FVM, v.FVS1);
    EXPECT_NEAR(v.FVS1, kFstart, 1e-4);
    const auto lines = log_lines();
    EXPECT_EQ(first(lines, "          (HALF_WIDTH2,FVS2)="), fixed("          (HALF_WIDTH2,FVS2)=", 0.25f, v.FVS2));
}

// Searches that cannot end, and a first trace that failed, end with their codes.
TEST_F(ValleyWidthSearch, HopelessSearchesEndWithTheirCodes) {
    // The far edge lies in a stronger field everywhere: its plasma frequency stays below the
    // bottom's however the bracket shrinks.
    {
        auto& path = RAY_PATH_TABLE;
        for (int i = 1; i <= path.NFL; ++i)
            if (path.PATH_DIST(i) > 0.1f) path.PATH_FH(i) = 48.0f;
        load_trace(0.0, 0.0, 0.0);
        INVERT();
        EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 15);
        EXPECT_LT(VALLEY_BLOCK.FVS2, VALLEY_BLOCK.FVM);
        const auto lines = log_lines();
        EXPECT_EQ(count(lines, "POINTS USED FOR INVERSION:"), 0);
    }
    // The first trace failed with its end at its start: the second returns at once with
    // that code, and the start gradient of the failed profile is no valley at all.
    SetUp();
    PROFILE_MODEL_BLOCK.FEND = PROFILE_MODEL_BLOCK.FSTART;
    PROFILE_MODEL_BLOCK.FEND2 = PROFILE_MODEL_BLOCK.FSTART2;
    RUN_CONTROL_BLOCK.INVERSION_ERR = 16;
    load_trace(0.0, 0.0, 0.0);
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 16);
    EXPECT_EQ(DR_DFN2, 0.0f);
    EXPECT_EQ(VALLEY_BLOCK.VALLEY_S0, 0.0f);
    EXPECT_EQ(count(log_lines(), "POINTS USED FOR INVERSION:"), 0);
}

}  // namespace
}  // namespace zyr

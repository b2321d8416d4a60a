// The valley's set-up: its bottom from the field line, its depth from the first profile's
// start gradient, its far edge for a trial half-width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/profile_model.h"
#include "inversion/valley.h"
#include "support/block_setup.h"

namespace zyr {
namespace {

// A profile model on [fstart, fend] with the given coefficients and RS = 0.
void set_profile(float fstart, float fend, std::initializer_list<float> a, float rs = 0.0f) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p = {};
    p.FSTART = fstart;
    p.FEND = fend;
    p.FSTART2 = fstart * fstart;
    p.FEND2 = fend * fend;
    p.NCOEF = int32_t(a.size());
    int j = 1;
    float sum = 0.0f;
    for (float c : a) {
        p.A(j++) = c;
        sum = sum + c;
    }
    p.RS = rs;
    p.RM = rs - sum;
}

// An exponential profile fN = FSTART exp(s/H): s = H ln(fN/FSTART), one coefficient.
void set_exponential_profile(float fstart, float fend, float H) {
    const float rm = H * std::log(fend / fstart);
    set_profile(fstart, fend, {-rm});
}

// ds/d(fN^2) at the start of the current profile, from the derivative of its series.
double start_gradient_of_series() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    double ds_dt = 0.0;  // d/dt[t T*_(j-1)(t)] = 1 + 2 (j-1)^2 at t = 1
    for (int j = 1; j <= p.NCOEF; ++j) ds_dt += p.A(j) * (1.0 + 2.0 * (j - 1) * (j - 1));
    const double L = std::log(double(p.FSTART) / p.FEND);
    return ds_dt / (2.0 * L * double(p.FSTART) * p.FSTART);
}

TEST(StartGradient, ExponentialProfile) {
    for (float H : {0.2f, 0.5f, 1.5f}) {
        for (float fstart : {8.0f, 10.0f, 30.0f}) {
            SCOPED_TRACE(::testing::Message() << "H " << H << " FSTART " << fstart);
            set_exponential_profile(fstart, 120.0f, H);
            const ProfileModelBlock before = PROFILE_MODEL_BLOCK;
            float dr = 0.0f;
            FSTART_GRADIENT(dr);
            const double expected = H / (2.0 * fstart * fstart);
            EXPECT_NEAR(dr, expected, 1e-4 * expected);
            // The profile model is left as it was found.
            EXPECT_EQ(std::memcmp(&before, &PROFILE_MODEL_BLOCK, sizeof before), 0);
        }
    }
}

// Profiles of several coefficients, including ones whose continuation below the start turns
// back (the one-sided form) and a start below sqrt(5) kHz, where smaller steps keep the
// continuation inside the plasma.
TEST(StartGradient, GeneralProfiles) {
    struct Case {
        float fstart, fend;
        std::initializer_list<float> a;
        double tolerance;  // relative; the steps are coarse where fN^2 is small
    };
    const Case cases[] = {
        {20.0f, 200.0f, {-1.0f, 0.2f, -0.05f}, 2e-4},
        {20.0f, 200.0f, {-1.0f, -0.3f, 0.1f, -0.02f}, 2e-4},
        // ds/dt vanishes at t = 1.02, within the continuation below the start (t = 1.037):
        // the extended profile turns back.
        {5.0f, 100.0f, {-0.924f, 0.3f}, 1e-2},
        {1.5f, 40.0f, {-1.2f, 0.1f}, 1e-2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "FSTART " << c.fstart << " N " << c.a.size());
        set_profile(c.fstart, c.fend, c.a);
        float dr = 0.0f;
        FSTART_GRADIENT(dr);
        const double expected = start_gradient_of_series();
        EXPECT_NEAR(dr, expected, c.tolerance * std::fabs(expected));
    }
}

// A start at or below sqrt(5) kHz, where the widest step would reach fN = 0 (the end of the
// profile's logarithmic variable) or below: the steps shrink and the gradient stays right.
TEST(StartGradient, LowStartsKeepTheStepsInsideThePlasma) {
    const float H = 0.5f;
    for (float fstart2 : {5.0f, 4.99f, 2.5f, 1.25f, 0.3f}) {
        SCOPED_TRACE(fstart2);
        set_exponential_profile(std::sqrt(fstart2), 120.0f, H);
        PROFILE_MODEL_BLOCK.FSTART2 = fstart2;
        float dr = 0.0f;
        FSTART_GRADIENT(dr);
        const double expected = H / (2.0 * fstart2);
        EXPECT_NEAR(dr, expected, 1e-2 * expected);
    }
}

// A profile that does not rise above its start (a failed first fit) has no gradient; the
// halving of the step would never end on it.
TEST(StartGradient, NoSpanGivesZero) {
    for (float fend : {20.0f, 19.0f, std::numeric_limits<float>::quiet_NaN()}) {
        set_profile(20.0f, fend, {-1.0f, 0.1f});
        float dr = 9.0f;
        FSTART_GRADIENT(dr);
        EXPECT_EQ(dr, 0.0f) << fend;
    }
}

class ValleySetup : public ::testing::Test {
protected:
    void SetUp() override {
        RUN_CONTROL_BLOCK = {};
        VALLEY_BLOCK = {};
        VALLEY_BLOCK.VALLEY_EXP = 2.0f;
        VALLEY_BLOCK.VALLEY_EXP_INV = 0.5f;
        FIELD_LINE_TABLES.FL_NPTS(2) = 0;
    }
    // Direction 2 of the field line: gyrofrequencies at distances 0.01 apart.
    static void set_field_line(std::initializer_list<float> fh) {
        auto& fl = FIELD_LINE_TABLES;
        int i = 0;
        for (float f : fh) {
            ++i;
            fl.FL_DIST(2, i) = 0.01f * float(i - 1);
            fl.FL_FH(2, i) = f;
        }
        fl.FL_NPTS(2) = i;
    }
};

TEST_F(ValleySetup, BottomAtTheFirstLowestGyrofrequency) {
    set_field_line({300.0f, 250.0f, 200.0f, 180.0f, 180.0f, 190.0f, 260.0f});
    set_exponential_profile(30.0f, 120.0f, 0.5f);
    SET_VALLEY_PART1();
    const ValleyBlock& v = VALLEY_BLOCK;
    EXPECT_EQ(v.FH_EQUATOR, 180.0f);
    EXPECT_EQ(v.HALF_WIDTH1, 0.03f);
    EXPECT_EQ(v.VALLEY_S0, 0.03f);
    EXPECT_EQ(v.FVS1, 30.0f);
    EXPECT_EQ(v.FVS1_SQ, 900.0f);
    EXPECT_FLOAT_EQ(v.NE_FVS1, 0.01238f * 900.0f);
    // The valley leaves the satellite with the profile's slope: ds/d(fN^2) = H/(2 FSTART^2).
    EXPECT_NEAR(DR_DFN2, 0.5 / 1800.0, 1e-4 * 0.5 / 1800.0);
    EXPECT_FLOAT_EQ(v.FVM_SQ, 900.0f - 0.5f * 0.03f / DR_DFN2);
    EXPECT_FLOAT_EQ(v.FVM, std::sqrt(v.FVM_SQ));
    EXPECT_FLOAT_EQ(v.NE_FVM, 0.01238f * v.FVM_SQ);
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 0);
}

TEST_F(ValleySetup, NoValley) {
    struct Case {
        const char* what;
        std::initializer_list<float> fh;
        std::initializer_list<float> a;
    };
    const Case cases[] = {
        {"satellite at the lowest gyrofrequency", {180.0f, 190.0f, 250.0f}, {-1.0f}},
        {"no field line", {}, {-1.0f}},
        {"profile falling from its start", {300.0f, 200.0f, 250.0f}, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FIELD_LINE_TABLES.FL_NPTS(2) = 0;
        FIELD_LINE_TABLES.FL_FH(2, 1) = 0.0f;
        set_field_line(c.fh);
        set_profile(30.0f, 120.0f, c.a);
        VALLEY_BLOCK.VALLEY_S0 = 7.0f;
        SET_VALLEY_PART1();
        const ValleyBlock& v = VALLEY_BLOCK;
        EXPECT_EQ(v.HALF_WIDTH1, 0.0f);
        EXPECT_EQ(v.VALLEY_S0, 0.0f);
        EXPECT_EQ(v.FVM, 30.0f);
        EXPECT_EQ(v.FVS1, 30.0f);
        EXPECT_EQ(v.FVM_SQ, 900.0f);
        EXPECT_EQ(v.NE_FVM, v.NE_FVS1);
        EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 0);
    }
}

// A bottom so far away that the valley would need a negative fN^2 there: failure 15, and the
// earlier depth is kept.
TEST_F(ValleySetup, BottomTooDeepFails) {
    std::initializer_list<float> fh = {300.0f, 280.0f, 260.0f, 240.0f, 220.0f, 200.0f};
    set_field_line(fh);
    FIELD_LINE_TABLES.FL_DIST(2, 6) = 3.0f;
    set_exponential_profile(30.0f, 120.0f, 0.5f);
    VALLEY_BLOCK.FVM = 11.0f;
    VALLEY_BLOCK.NE_FVM = 1.5f;
    SET_VALLEY_PART1();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 15);
    EXPECT_LE(VALLEY_BLOCK.FVM_SQ, 0.0f);
    EXPECT_EQ(VALLEY_BLOCK.FVM, 11.0f);
    EXPECT_EQ(VALLEY_BLOCK.NE_FVM, 1.5f);
    EXPECT_EQ(VALLEY_BLOCK.HALF_WIDTH1, 3.0f);
}

// The far edge for a trial half-width: the start frequencies of the trace's mode at the
// gyrofrequency found there.
TEST_F(ValleySetup, FarEdge) {
    RAY_PATH_TABLE = {};
    test::fill_ducted_path(400, 0.005f, [](float s) { return 100.0f + 40.0f * s; });  // 112 kHz at 0.3
    struct Case {
        int mode;
        float hw2;
        float fxstart, fzstart;
        int err;
        float fstart2;  // expected
    };
    const Case cases[] = {
        {5, 0.2f, 150.0f, 60.0f, 0, (150.0f - 112.0f) * 150.0f},
        {2, 0.2f, 150.0f, 60.0f, 0, (150.0f - 112.0f) * 150.0f},
        {6, 0.2f, 150.0f, 60.0f, 0, (60.0f + 112.0f) * 60.0f},
        {3, 0.2f, 150.0f, 60.0f, 0, (60.0f + 112.0f) * 60.0f},
        // A negative trial half-width is raised to 0: the far edge is the bottom (104 kHz).
        {5, -0.3f, 150.0f, 60.0f, 0, (150.0f - 104.0f) * 150.0f},
        // The X cut-off cannot reach the start frequency: failure 15.
        {5, 0.2f, 112.0f, 60.0f, 15, 0.0f},
        {5, 0.2f, 100.0f, 60.0f, 15, -1200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " HW2 " << c.hw2 << " FXSTART " << c.fxstart);
        RUN_CONTROL_BLOCK.PROCESS_MODE = c.mode;
        RUN_CONTROL_BLOCK.INVERSION_ERR = 0;
        VALLEY_BLOCK.HALF_WIDTH1 = 0.1f;
        VALLEY_BLOCK.HALF_WIDTH2 = c.hw2;
        VALLEY_BLOCK.FVS2 = -1.0f;
        PROFILE_MODEL_BLOCK.FXSTART = c.fxstart;
        PROFILE_MODEL_BLOCK.FZSTART = c.fzstart;
        PROFILE_MODEL_BLOCK.FSTART = 77.0f;
        SET_VALLEY_PART2();
        const ValleyBlock& v = VALLEY_BLOCK;
        const float fh = c.hw2 < 0.0f ? 104.0f : 112.0f;
        EXPECT_EQ(v.HALF_WIDTH2, std::max(c.hw2, 0.0f));
        EXPECT_NEAR(v.FH_VALLEY_END, fh, 1e-4f);
        EXPECT_EQ(RUN_CONTROL_BLOCK.FHSTART, v.FH_VALLEY_END);
        EXPECT_NEAR(PROFILE_MODEL_BLOCK.FSTART2, c.fstart2, 2e-3f);
        EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, c.err);
        if (c.err != 0) {
            EXPECT_EQ(PROFILE_MODEL_BLOCK.FSTART, 77.0f);
            EXPECT_EQ(v.FVS2, -1.0f);
            continue;
        }
        EXPECT_EQ(PROFILE_MODEL_BLOCK.FSTART, std::sqrt(PROFILE_MODEL_BLOCK.FSTART2));
        EXPECT_EQ(v.FVS2, PROFILE_MODEL_BLOCK.FSTART);
        EXPECT_EQ(v.FVS2_SQ, v.FVS2 * v.FVS2);
        // The density comes from FSTART2 as computed, not from the square of its root.
        EXPECT_EQ(v.NE_FVS2, 0.01238f * PROFILE_MODEL_BLOCK.FSTART2);
    }
    // A mode with no cut-off keeps the start frequency.
    RUN_CONTROL_BLOCK.PROCESS_MODE = 0;
    PROFILE_MODEL_BLOCK.FSTART = 77.0f;
    PROFILE_MODEL_BLOCK.FSTART2 = 5929.0f;
    SET_VALLEY_PART2();
    EXPECT_EQ(VALLEY_BLOCK.FVS2, 77.0f);
    EXPECT_EQ(VALLEY_BLOCK.NE_FVS2, 0.01238f * 5929.0f);
}

TEST(ValleySetupDeathTest, OrdinaryModeStopsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int mode : {1, 4}) {
        RUN_CONTROL_BLOCK.PROCESS_MODE = mode;
        EXPECT_EXIT(SET_VALLEY_PART2(), ::testing::ExitedWithCode(0), "STOP IN SET_VALLEY_PART2 \\(MOD6\\)");
    }
}

}  // namespace
}  // namespace zyr

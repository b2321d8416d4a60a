#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/textfile.h"
#include "inversion/invert.h"
#include "inversion/profile_model.h"
#include "support/block_setup.h"
#include "support/test_support.h"

namespace zyr {
namespace {

constexpr float kFh = 40.0f;       // uniform gyrofrequency, kHz
constexpr float kFstart = 30.0f;   // plasma frequency at the satellite, kHz
constexpr double kScale = 0.5;     // exponential scale along the path, RE

// Virtual range of X-mode frequency f on fN = FSTART exp(s/H) with uniform fH.
double x_range(double f) {
    const double g = f * (f - kFh);
    return kScale * (std::acosh(std::sqrt(g) / kFstart) +
                     kFh / (2.0 * (f - kFh)) * std::sqrt(1.0 - kFstart * kFstart / g));
}

class Invert : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::make_temp_dir("invert");
        ASSERT_TRUE(run_log().open(dir_ + "/log", TextFile::Mode::Replace));
        test::fill_ducted_path(4000, 0.001f, kFh);
        auto& rc = RUN_CONTROL_BLOCK;
        rc.FH_SAT = kFh;
        rc.RI_SAT = 1.5707964f;
        rc.PROCESS_MODE = 5;
        rc.NCOEF_MAX = 10;
        rc.INVERSION_ERR = 0;
        RUN_FILES_BLOCK.BATCH_MODE = true;  // a failure must not restart the run
        TRACE_BLOCK.ITRACE = 1;
        auto& sf = START_FREQ_BLOCK;
        const float fx0 = (kFh + std::sqrt(kFh * kFh + 4.0f * kFstart * kFstart)) / 2.0f;
        for (int i = 1; i <= 10; ++i) sf.TRACE_FSTART(i) = fx0;
        for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_O(i) = sf.RANGE_X(i) = sf.RANGE_Z(i) = 0.0f;
    }
    // n X-mode points from just above the start to fmax, with the exact ranges.
    void load_trace(int n, float fmax) {
        auto& sf = START_FREQ_BLOCK;
        const float f0 = sf.TRACE_FSTART(1) + 1.0f;
        for (int i = 1; i <= n; ++i) {
            const float f = f0 * std::pow(fmax / f0, float(i - 1) / float(n - 1));
            sf.FREQ_W(i) = f;
            sf.RANGE_X(i) = float(x_range(f));
        }
    }
    std::string log_text() {
        run_log().close();
        return test::read_file(dir_ + "/log");
    }
    std::string dir_;
};

TEST_F(Invert, RecoversAnExponentialProfileInAUniformField) {
    load_trace(40, 200.0f);
    INVERT();
    ASSERT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 0);
    const auto& pm = PROFILE_MODEL_BLOCK;
    EXPECT_NEAR(pm.FSTART, kFstart, 1e-3);
    for (float fn : {35.0f, 60.0f, 100.0f, 150.0f}) {
        if (fn > pm.FEND) continue;
        float r = 0.0f;
        GET_FN_R(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, fn, r);
        EXPECT_NEAR(r, kScale * std::log(fn / kFstart), 2e-3) << fn;
    }
    EXPECT_LT(pm.ERR_PER_POINT, 2e-3f);
    const std::string log = log_text();
    for (const char* line : {"POINTS USED FOR INVERSION:", "           ITR=   1", "FHSTART, FHEND=",
                             "--------- PROFILE PARAMETERS ----------", "---------- X-TRACE ----------",
                             "FREQUENCY  CALCULATED  SCALED", "ERROR/POINT="})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Invert, FailureCodes) {
    // One point: one frequency determines no fit.
    load_trace(2, 100.0f);
    START_FREQ_BLOCK.FREQ_W(2) = 0.0f;
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoPoints);

    // Every point below the X start frequency: nothing selected.
    SetUp();
    load_trace(10, 100.0f);
    for (int i = 1; i <= 10; ++i) START_FREQ_BLOCK.FREQ_W(i) = 50.0f + 0.1f * float(i);
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoPoints);

    // Every point at one frequency: one point is left after the repeats, nothing to densify.
    SetUp();
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= 10; ++i) {
        sf.FREQ_W(i) = sf.TRACE_FSTART(1);
        sf.RANGE_X(i) = 0.1f * float(i);
    }
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoPoints);
    EXPECT_NE(log_text().find("POINT LEFT OUT"), std::string::npos);

    // Three points a few Hz apart: densifying ends on repeats of a handful of frequencies. The
    // fit lowers its coefficients to two and still turns: no profile.
    SetUp();
    const float close[] = {120.002f, 120.004f, 120.006f};
    for (int i = 1; i <= 3; ++i) {
        sf.FREQ_W(i) = close[i - 1];
        sf.RANGE_X(i) = 0.4f + 0.1f * float(i);
    }
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoMonotonicFit);
    EXPECT_EQ(PROFILE_MODEL_BLOCK.NCOEF, 2);
    EXPECT_NE(log_text().find("FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT"), std::string::npos);

    // Ranges that overflow the normal equations: the fit holds no number, and says so.
    SetUp();
    load_trace(40, 200.0f);
    for (int i = 1; i <= 40; ++i) START_FREQ_BLOCK.RANGE_X(i) *= 1.0e37f;
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoMonotonicFit);
    {
        const std::string log = log_text();
        EXPECT_NE(log.find("FIT GIVES A VALUE THAT IS NO NUMBER: NO PROFILE"), std::string::npos) << log;
        EXPECT_EQ(log.find("TURNS"), std::string::npos);
    }

    // The last X frequency at the start's cut-off (the trace runs down to it): FEND = FSTART.
    SetUp();
    for (int i = 1; i <= 10; ++i) {
        sf.FREQ_W(i) = sf.TRACE_FSTART(1) + float(10 - i);
        sf.RANGE_X(i) = 0.1f * float(i);
    }
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrStartAboveEnd);
    EXPECT_NE(log_text().find(" FSTART>=FEND:"), std::string::npos);
}

TEST_F(Invert, DistinctFrequenciesDecideWhetherAFitIsTried) {
    // Frequencies count as one while they stay within half the files' 0.001 kHz step of the
    // first counted, however many points repeat them. One frequency fails before any fit, with
    // the points block first; two or more go to the fit, which lowers its coefficients itself.
    struct Case {
        const char* what;
        std::vector<float> freqs;  // each taken 12 times, ranges 0.001 RE apart
        bool too_few;
    };
    const Case cases[] = {
        {"one frequency", {150.0f}, true},
        {"values creeping up by less than the half step", {150.0f, 150.0002f, 150.0004f}, true},
        {"a third value a whole step from the first", {150.0f, 150.0004f, 150.0008f}, false},
        {"nine frequencies of a long trace", {60, 70, 80, 90, 100, 120, 140, 170, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto& sf = START_FREQ_BLOCK;
        int i = 0;
        for (float f : c.freqs)
            for (int k = 0; k < 12; ++k) {
                ++i;
                sf.FREQ_W(i) = f;
                sf.RANGE_X(i) = float(x_range(f)) + 0.001f * float(k);
            }
        INVERT();
        const std::string log = log_text();
        const size_t points = log.find("POINTS USED FOR INVERSION:");
        const size_t too_few = log.find("TOO FEW POINTS TO FIT:   1 DISTINCT FREQUENCIES, NEEDED  2");
        ASSERT_NE(points, std::string::npos);
        if (c.too_few) {
            EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoPoints);
            ASSERT_NE(too_few, std::string::npos) << log;
            EXPECT_LT(points, too_few);
            EXPECT_EQ(log.find("ITR="), std::string::npos);
        } else {
            EXPECT_EQ(log.find("TOO FEW POINTS"), std::string::npos) << log;
            EXPECT_NE(log.find("ITR="), std::string::npos);
        }
    }
    // The nine-frequency trace gives a profile.
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, 0);
    EXPECT_GT(PROFILE_MODEL_BLOCK.RM, 0.0f);
}

TEST_F(Invert, EarlyEndFailsAndNamesItsLargestFall) {
    // Ranges that rise, fall to nearly nothing and rise again: every fit turns, down to two
    // coefficients. That is no profile, and the log gives the largest fall of the last fit,
    // which here runs behind the satellite.
    auto& sf = START_FREQ_BLOCK;
    load_trace(16, 196.0f);
    for (int i = 1; i <= 16; ++i) {
        const float u = float(i - 1) / 15.0f;
        sf.RANGE_X(i) = std::fabs(0.06f + 0.33f * u - 1.38f * u * u) + 0.01f;
    }
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrNoMonotonicFit);
    const auto& pm = PROFILE_MODEL_BLOCK;
    EXPECT_EQ(pm.NCOEF, 2);
    float lowest = 0.0f;
    for (int k = 1; k <= 1000; ++k) {
        const float fn = pm.FSTART + (pm.FEND - pm.FSTART) * float(k) / 1000.0f;
        lowest = std::min(lowest, profile_series(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, fn));
    }
    EXPECT_LT(lowest, -0.001f);
    const std::string log = log_text();
    const size_t turns = log.find("FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT\n LARGEST FALL: FROM R=");
    ASSERT_NE(turns, std::string::npos) << log;
    // The fall runs from the start at the satellite down to the lowest distance.
    const std::string fall = log.substr(log.find(" LARGEST FALL", turns), 82);
    EXPECT_NEAR(std::stod(fall.substr(22, 10)), 0.0, 1e-6) << fall;
    EXPECT_NEAR(std::stod(fall.substr(39, 10)), pm.FSTART, 1e-3) << fall;
    EXPECT_NEAR(std::stod(fall.substr(55, 10)), lowest, 1e-3) << fall;
    EXPECT_EQ(log.find("--------- PROFILE PARAMETERS ----------"), std::string::npos);
}

TEST_F(Invert, EndShrinkThatCannotEndFailsWith19) {
    // The gyrofrequency along the whole path lies above every sounding frequency, so the
    // accepted end must shrink toward the start, where it is just as high: no number of
    // shrinks ends it, and the inversion fails instead of spinning.
    auto& path = RAY_PATH_TABLE;
    for (int i = 1; i <= path.NFL; ++i) path.PATH_FH(i) = 1000.0f;
    load_trace(40, 200.0f);
    INVERT();
    EXPECT_EQ(RUN_CONTROL_BLOCK.INVERSION_ERR, kErrEndBelowGyro);
    EXPECT_NE(log_text().find(" FXEND<TFHEND:"), std::string::npos);
}

}  // namespace
}  // namespace zyr

// Trace preparation: start and end frequencies, trimming of trace 2, the working copy of a
// trace, and the cut-off frequencies at the satellite and at the profile start.
#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "run/trace_prep.h"

namespace zyr {
namespace {

void reset_blocks() {
    TRACE_BLOCK = {};
    START_FREQ_BLOCK = {};
    PROFILE_MODEL_BLOCK = {};
    RUN_CONTROL_BLOCK = {};
}

void set_trace(int k, std::initializer_list<std::pair<float, float>> pts) {
    int n = 0;
    for (auto [f, r] : pts) {
        ++n;
        TRACE_BLOCK.FREQ(k, n) = f;
        TRACE_BLOCK.RANGE(k, n) = r;
    }
    TRACE_BLOCK.NPTS(k) = n;
}

struct CutoffCase {
    int mode;
    float f0, fh;
    float fn, fx, fz;
};

// The three wave modes with the values worked out by hand, and their twins 4..6.
const CutoffCase kCutoffs[] = {
    {1, 100.0f, 50.0f, 100.0f, 128.078f, 78.078f},
    {4, 100.0f, 50.0f, 100.0f, 128.078f, 78.078f},
    {2, 120.0f, 50.0f, 91.652f, 120.0f, 70.0f},
    {5, 120.0f, 50.0f, 91.652f, 120.0f, 70.0f},
    {3, 60.0f, 50.0f, 81.240f, 110.0f, 60.0f},
    {6, 60.0f, 50.0f, 81.240f, 110.0f, 60.0f},
    // An X-mode start at or below the gyrofrequency has no cut-offs.
    {5, 50.0f, 50.0f, 0.0f, 0.0f, 0.0f},
    {2, 40.0f, 50.0f, 0.0f, 0.0f, 0.0f},
};

TEST(TracePrep, CutoffsAtSatelliteAndProfileStartForEachMode) {
    for (const auto& c : kCutoffs) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " f0 " << c.f0);
        reset_blocks();
        RUN_CONTROL_BLOCK.PROCESS_MODE = c.mode;
        RUN_CONTROL_BLOCK.FH_SAT = c.fh;
        RUN_CONTROL_BLOCK.FHSTART = c.fh;
        START_FREQ_BLOCK.TRACE_FSTART(1) = c.f0;
        TRACE_BLOCK.ITRACE = 1;
        SAT_STARTING_FREQUENCY();
        TRACE_STARTING_FREQUENCY();
        const auto& sf = START_FREQ_BLOCK;
        const auto& pm = PROFILE_MODEL_BLOCK;
        EXPECT_NEAR(sf.FN_SAT, c.fn, 5e-4);
        EXPECT_NEAR(sf.FX_SAT, c.fx, 5e-4);
        EXPECT_NEAR(sf.FZ_SAT, c.fz, 5e-4);
        EXPECT_EQ(pm.FSTART, sf.FN_SAT);
        EXPECT_EQ(pm.FXSTART, sf.FX_SAT);
        EXPECT_EQ(pm.FZSTART, sf.FZ_SAT);
        EXPECT_EQ(pm.FSTART2, pm.FSTART * pm.FSTART);
        if (c.fx > 0.0f) {
            // The magneto-ionic relations hold: fx - fz = fH, fx * fz = fN^2.
            EXPECT_NEAR(sf.FX_SAT - sf.FZ_SAT, c.fh, 1e-4);
            EXPECT_NEAR(sf.FX_SAT * sf.FZ_SAT / (sf.FN_SAT * sf.FN_SAT), 1.0, 1e-6);
        }
    }
}

TEST(TracePrep, LaterTracesKeepSatelliteCutoffsAndOtherModesChangeOnlyFstart2) {
    reset_blocks();
    auto& sf = START_FREQ_BLOCK;
    RUN_CONTROL_BLOCK.PROCESS_MODE = 5;
    RUN_CONTROL_BLOCK.FH_SAT = 50.0f;
    sf.TRACE_FSTART(1) = 120.0f;
    TRACE_BLOCK.ITRACE = 2;
    sf.FN_SAT = 1.0f;
    sf.FX_SAT = 2.0f;
    sf.FZ_SAT = 3.0f;
    SAT_STARTING_FREQUENCY();
    EXPECT_EQ(sf.FN_SAT, 1.0f);
    EXPECT_EQ(sf.FX_SAT, 2.0f);
    EXPECT_EQ(sf.FZ_SAT, 3.0f);

    RUN_CONTROL_BLOCK.PROCESS_MODE = 7;
    TRACE_BLOCK.ITRACE = 1;
    auto& pm = PROFILE_MODEL_BLOCK;
    pm.FSTART = 9.0f;
    pm.FXSTART = 8.0f;
    pm.FZSTART = 7.0f;
    SAT_STARTING_FREQUENCY();
    TRACE_STARTING_FREQUENCY();
    EXPECT_EQ(sf.FX_SAT, 2.0f);
    EXPECT_EQ(pm.FSTART, 9.0f);
    EXPECT_EQ(pm.FXSTART, 8.0f);
    EXPECT_EQ(pm.FZSTART, 7.0f);
    EXPECT_EQ(pm.FSTART2, 81.0f);
}

TEST(TracePrep, StartFrequencyIsBelowTheFirstEchoUnlessTheTraceStartsAtTheSatellite) {
    reset_blocks();
    set_trace(1, {{100.0f, 0.5f}, {110.0f, 0.7f}, {120.0f, 0.9f}});
    GET_FSFM_TRACE(1);
    const auto& sf = START_FREQ_BLOCK;
    EXPECT_NEAR(sf.TRACE_FSTART(1), 97.72f, 0.005f);
    EXPECT_EQ(sf.TRACE_FSTART(1), std::exp(0.995f * std::log(100.0f)));
    for (int i = 2; i <= 10; ++i) EXPECT_EQ(sf.TRACE_FSTART(i), sf.TRACE_FSTART(1));
    EXPECT_EQ(sf.TRACE_FEND(10), 120.0f);
    EXPECT_EQ(TRACE_BLOCK.RANGE(1, 1), 0.5f);

    // A range below 1e-4 (a blank line reads as frequency 0, range 0) is lifted to 1e-4 and
    // the first frequency itself is the start.
    reset_blocks();
    set_trace(1, {{150.0f, 0.5e-4f}, {160.0f, 0.7f}});
    GET_FSFM_TRACE(1);
    EXPECT_EQ(TRACE_BLOCK.RANGE(1, 1), 1.0E-4f);
    EXPECT_EQ(START_FREQ_BLOCK.TRACE_FSTART(3), 150.0f);
    // Exactly 1e-4 is not below the limit.
    reset_blocks();
    set_trace(1, {{150.0f, 1.0E-4f}, {160.0f, 0.7f}});
    GET_FSFM_TRACE(1);
    EXPECT_LT(START_FREQ_BLOCK.TRACE_FSTART(1), 150.0f);
}

TEST(TracePrep, EndFrequencyStopsAtTheFirstPointWithoutFrequency) {
    reset_blocks();
    // A blank line inside the trace reads as a point of frequency 0.
    set_trace(1, {{100.0f, 0.5f}, {110.0f, 0.7f}, {0.0f, 0.0f}, {130.0f, 0.9f}});
    GET_FSFM_TRACE(1);
    EXPECT_EQ(START_FREQ_BLOCK.TRACE_FEND(1), 110.0f);
    EXPECT_EQ(START_FREQ_BLOCK.TRACE_FEND(7), 110.0f);
}

TEST(TracePrep, TraceTwoLosesThePointsBelowTheStartOfTraceOne) {
    reset_blocks();
    set_trace(1, {{100.0f, 0.5f}, {200.0f, 0.9f}});
    set_trace(2, {{90.0f, 0.1f}, {99.0f, 0.2f}, {95.0f, 0.3f}, {105.0f, 0.4f}, {98.0f, 0.45f}, {115.0f, 0.5f}});
    GET_FSFM_TRACE(1);
    const float fstart1 = START_FREQ_BLOCK.TRACE_FSTART(1);  // about 97.72
    GET_FSFM_TRACE(2);
    const auto& tb = TRACE_BLOCK;
    ASSERT_EQ(tb.NPTS(2), 4);
    const float kept_f[] = {99.0f, 105.0f, 98.0f, 115.0f};
    const float kept_r[] = {0.2f, 0.4f, 0.45f, 0.5f};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(tb.FREQ(2, i), kept_f[i - 1]);
        EXPECT_EQ(tb.RANGE(2, i), kept_r[i - 1]);
    }
    for (int i = 5; i <= 6; ++i) {
        EXPECT_EQ(tb.FREQ(2, i), 0.0f);
        EXPECT_EQ(tb.RANGE(2, i), 0.0f);
    }
    // The start stays that of trace 1; the end is the last point of trace 2.
    EXPECT_EQ(START_FREQ_BLOCK.TRACE_FSTART(1), fstart1);
    EXPECT_EQ(START_FREQ_BLOCK.TRACE_FEND(1), 115.0f);

    // Every point below the start: trace 2 is emptied.
    set_trace(2, {{90.0f, 0.1f}, {95.0f, 0.3f}});
    GET_FSFM_TRACE(2);
    EXPECT_EQ(tb.NPTS(2), 0);
    EXPECT_EQ(tb.FREQ(2, 1), 0.0f);
    EXPECT_EQ(tb.FREQ(2, 2), 0.0f);
}

TEST(TracePrep, WorkingCopyGoesToTheArrayOfTheMode) {
    struct Case {
        int mode;
        int which;  // 0: O, 1: X, 2: Z, -1: none
    };
    const Case cases[] = {{1, 0}, {4, 0}, {2, 1}, {5, 1}, {3, 2}, {6, 2}, {0, -1}, {7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        reset_blocks();
        set_trace(2, {{100.0f, 0.5f}, {110.0f, 0.9f}, {120.0f, 0.7f}});
        auto& sf = START_FREQ_BLOCK;
        sf.RANGE_O(5) = sf.RANGE_X(5) = sf.RANGE_Z(5) = sf.FREQ_W(5) = 3.0f;  // stale values
        PROFILE_MODEL_BLOCK.RM_MAX = 42.0f;
        RUN_CONTROL_BLOCK.PROCESS_MODE = c.mode;
        SETUP_TRACEDATA(2);
        Vec<float, kMaxPoints>* arrays[] = {&sf.RANGE_O, &sf.RANGE_X, &sf.RANGE_Z};
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ((*arrays[a])(5), 0.0f);
            EXPECT_EQ((*arrays[a])(2), a == c.which ? 0.9f : 0.0f);
        }
        EXPECT_EQ(sf.FREQ_W(5), 0.0f);
        EXPECT_EQ(sf.FREQ_W(3), c.which >= 0 ? 120.0f : 0.0f);
        // The range of the last point, not the largest.
        EXPECT_EQ(PROFILE_MODEL_BLOCK.RM_MAX, c.which >= 0 ? 0.7f : 42.0f);
    }
}

}  // namespace
}  // namespace zyr

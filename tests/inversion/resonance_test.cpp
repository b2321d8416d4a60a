// Resonance and cut-off frequencies at the satellite.
#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/resonance.h"

namespace zyr {
namespace {

void run_resonance(int mode, float fh, float fn, float fx) {
    RESONANCE_BLOCK = {};
    RUN_CONTROL_BLOCK.PROCESS_MODE = mode;
    RUN_CONTROL_BLOCK.FH_SAT = fh;
    START_FREQ_BLOCK.FN_SAT = fn;
    START_FREQ_BLOCK.FX_SAT = fx;
    RESONANCE();
}

TEST(Resonance, XModeAndOtherModesAgreeForConsistentCutoffs) {
    // fN^2 = fx (fx - fH): fH = 50, fx = 120, fN = sqrt(8400).
    const float fh = 50.0f, fx = 120.0f, fn = std::sqrt(8400.0f);
    for (int mode : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(mode);
        run_resonance(mode, fh, fn, fx);
        const auto& rb = RESONANCE_BLOCK;
        EXPECT_NEAR(rb.RES_FN, 91.652f, 1e-3);
        EXPECT_NEAR(rb.RES_FX, 120.0f, 1e-3);
        EXPECT_NEAR(rb.RES_FZ, 70.0f, 1e-3);
        EXPECT_NEAR(rb.RES_FT, std::sqrt(8400.0f + 2500.0f), 1e-3);  // upper hybrid
        EXPECT_EQ(rb.RES_MIN, 50.0f);  // the gyrofrequency is the lowest here
        // Harmonics up to the first above the highest frequency (120): 50, 100, 150.
        EXPECT_EQ(rb.RES_FH(1), 50.0f);
        EXPECT_EQ(rb.RES_FH(3), 150.0f);
        for (int n = 4; n <= 10; ++n) EXPECT_EQ(rb.RES_FH(n), 0.0f);
    }
}

TEST(Resonance, HarmonicListEndsAtTheFirstAboveTheHighestFrequency) {
    struct Case {
        float fh, fx;
        int last;  // last harmonic kept
    };
    const Case cases[] = {
        {1.0f, 20.0f, 10},     // even 10 fH is below fx: all ten stay
        {2.0f, 19.5f, 10},     // the tenth is the first above: nothing cleared
        {300.0f, 400.0f, 2},   // 300 below fx, 600 the first above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fh << " " << c.fx);
        run_resonance(5, c.fh, 0.0f, c.fx);
        const auto& rb = RESONANCE_BLOCK;
        const float top = std::fmax(std::fmax(rb.RES_FN, rb.RES_FX), std::fmax(rb.RES_FZ, rb.RES_FT));
        for (int n = 1; n <= 10; ++n) EXPECT_EQ(rb.RES_FH(n), n <= c.last ? float(n) * c.fh : 0.0f) << n;
        if (c.last < 10) {
            EXPECT_GT(rb.RES_FH(c.last), top);
            if (c.last > 1) {
                EXPECT_LE(rb.RES_FH(c.last - 1), top);
            }
        }
    }
}

TEST(Resonance, NoXCutoffInXModeGivesZeroPlasmaFrequency) {
    run_resonance(5, 50.0f, 0.0f, 0.0f);
    const auto& rb = RESONANCE_BLOCK;
    EXPECT_EQ(rb.RES_FN, 0.0f);
    EXPECT_EQ(rb.RES_FX, 0.0f);
    EXPECT_EQ(rb.RES_FZ, -50.0f);
    EXPECT_EQ(rb.RES_FT, 50.0f);
    EXPECT_EQ(rb.RES_MIN, -50.0f);
    // The highest is fT = 50, so the list ends at 100.
    EXPECT_EQ(rb.RES_FH(2), 100.0f);
    EXPECT_EQ(rb.RES_FH(3), 0.0f);
}

}  // namespace
}  // namespace zyr

#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_run.h"
#include "inversion/invert.h"

namespace zyr {
namespace {

void load_trace(int n) {
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    for (int i = 1; i <= n; ++i) {
        sf.FREQ_W(i) = 100.0f * std::pow(1.1f, float(i - 1)) + 0.0004f;  // digits beyond 0.001
        sf.RANGE_W(i) = 0.05f * float(i) * float(i) + 0.00017f;
    }
}

TEST(DataInterpolation, DoublesTheTraceUntilThirtyPoints) {
    struct Case { int start; int expected[4]; };
    const Case cases[] = {{4, {7, 13, 25, 49}}, {3, {5, 9, 17, 33}}, {29, {57, 0, 0, 0}}};
    for (const auto& c : cases) {
        load_trace(c.start);
        int32_t n = c.start;
        int step = 0;
        while (n < 30) {
            DATA_INTERPOLATION(n);
            EXPECT_EQ(n, c.expected[step]) << "start " << c.start << " doubling " << step;
            ++step;
        }
        // Zeros after the last point.
        EXPECT_EQ(START_FREQ_BLOCK.FREQ_W(n + 1), 0.0f);
        EXPECT_GT(START_FREQ_BLOCK.FREQ_W(n), 0.0f);
    }
}

TEST(DataInterpolation, KeepsOwnPointsAndRoundsMidpoints) {
    load_trace(4);
    float f[5], r[5];
    for (int i = 1; i <= 4; ++i) {
        f[i] = START_FREQ_BLOCK.FREQ_W(i);
        r[i] = START_FREQ_BLOCK.RANGE_W(i);
    }
    int32_t n = 4;
    DATA_INTERPOLATION(n);
    ASSERT_EQ(n, 7);
    const auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(sf.FREQ_W(2 * i - 1), f[i]);
        EXPECT_EQ(sf.RANGE_W(2 * i - 1), r[i]);
    }
    for (int i = 1; i <= 3; ++i) {
        const float fm = sf.FREQ_W(2 * i);
        EXPECT_NEAR(fm, std::sqrt(f[i] * f[i + 1]), 0.0006f);  // geometric mean, to 0.001
        EXPECT_EQ(fm, float(std::lround(fm * 1000.0f)) / 1000.0f);
        const float rm = sf.RANGE_W(2 * i);
        EXPECT_EQ(rm, float(std::lround(rm * 1000.0f)) / 1000.0f);
        EXPECT_GT(rm, r[i]);
        EXPECT_LT(rm, r[i + 1]);
    }
}

TEST(DataInterpolation, ParabolaInLogFrequencyIsReproduced) {
    // Ranges that are exactly a parabola in ln f: every midpoint lies on it, to the rounding
    // of the single-precision determinants (their terms are far larger than their sum).
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    auto parab = [](float f) { const float x = std::log(f); return 0.3f * x * x - 2.0f * x + 4.0f; };
    for (int i = 1; i <= 5; ++i) {
        sf.FREQ_W(i) = 50.0f * float(i);
        sf.RANGE_W(i) = parab(sf.FREQ_W(i));
    }
    int32_t n = 5;
    DATA_INTERPOLATION(n);
    ASSERT_EQ(n, 9);
    for (int i = 2; i <= 8; i += 2) EXPECT_NEAR(sf.RANGE_W(i), parab(sf.FREQ_W(i)), 0.005f);
}

}  // namespace
}  // namespace zyr

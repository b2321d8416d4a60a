// G1 and G2 of the T01 model from series built in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geospace/g1g2.h"

namespace zyr {
namespace {

struct Series {
    std::unique_ptr<ImfSeries> imf = std::make_unique<ImfSeries>();
    std::unique_ptr<SwSeries> sw = std::make_unique<SwSeries>();
};

// n records every `step` seconds ending at t = 0, with constant values.
Series constant(int n, float step, float by, float bz, float v) {
    Series s;
    s.imf->N_IMF = n;
    s.sw->N_SW = n;
    for (int i = 1; i <= n; ++i) {
        const float t = float(i - n) * step;
        s.imf->IMF_T(i) = t;
        s.imf->IMF_BY(i) = by;
        s.imf->IMF_BZ(i) = bz;
        s.sw->SW_T(i) = t;
        s.sw->SW_VX(i) = v;
        s.sw->SW_VY(i) = 0.0f;
        s.sw->SW_VZ(i) = 0.0f;
    }
    return s;
}

struct Result {
    float g1 = -1, g2 = -1;
    int32_t status = 0;
};

Result g1g2(const Series& s, int32_t iimf0, int32_t isw0, int32_t shift_doy = 74) {
    Result r;
    G1G2(74, shift_doy, *s.imf, *s.sw, iimf0, isw0, r.g1, r.g2, r.status);
    return r;
}

TEST(G1G2, TwelveBinsOfSouthwardField) {
    // V = 400 km/s and Bs = 5 nT in every bin: G2 is the sum of the bins times 0.000208333.
    const Series s = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    const Result r = g1g2(s, 100, 100);
    EXPECT_EQ(r.status, 0);
    EXPECT_FLOAT_EQ(r.g2, 4.999992f);
    // b = 5/40: h = b^2/(1+b); the clock angle is 180 degrees, sin^3(90) = 1.
    EXPECT_NEAR(r.g1, 400.0 * (0.125 * 0.125 / 1.125), 1e-4);
}

TEST(G1G2, BinsCollectRecordsWithinFiveMinutesOfTheirFirst) {
    // 60 s records: six per bin (0 .. 300 s back), twelve bins use 72 records.
    Series s = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    // Records older than the twelfth bin do not count.
    for (int i = 1; i <= 28; ++i) s.imf->IMF_BZ(i) = -1000.0f;
    G1G2Bins bins{};
    int32_t k = 1, status = 0;
    IMF_G1G2(*s.imf, 100, k, bins, status);
    EXPECT_EQ(k, 13);
    for (int b = 1; b <= 12; ++b) {
        EXPECT_EQ(bins.NIMF(b), 6) << b;
        EXPECT_FLOAT_EQ(bins.SUMBS(b), 30.0f) << b;
    }
    // A walk from record 2 adds only that record; from record 1 nothing.
    G1G2Bins two{};
    k = 1;
    SWE_G1G2(*s.sw, 2, k, two, status);
    EXPECT_EQ(two.NSW(1), 1);
    EXPECT_EQ(two.SUMV(1), 400.0f);
    G1G2Bins one{};
    k = 1;
    SWE_G1G2(*s.sw, 1, k, one, status);
    EXPECT_EQ(one.NSW(1), 0);
    EXPECT_EQ(status, 0);
}

TEST(G1G2, NorthwardFieldAndClockAngle) {
    struct Case { float by, bz; double g1, g2; };
    const double h5 = 0.125 * 0.125 / 1.125;
    const Case cases[] = {
        {0.0f, 5.0f, 0.0, 0.0},                                  // purely northward: no driving
        {5.0f, 0.0f, 400.0 * h5 * std::pow(std::sin(M_PI / 4), 3), 0.0},  // 90 degrees
        {0.0f, 0.0f, 0.0, 0.0},                                  // no transverse field
    };
    for (const auto& c : cases) {
        const Result r = g1g2(constant(100, 60.0f, c.by, c.bz, 400.0f), 100, 100);
        EXPECT_NEAR(r.g1, c.g1, 1e-4) << c.by << " " << c.bz;
        EXPECT_EQ(r.g2, c.g2) << c.by << " " << c.bz;
        EXPECT_TRUE(std::isfinite(r.g1));
    }
}

TEST(G1G2, CoverageAndGaps) {
    // Less than an hour before the start record: computed, with -29 (IMF) or -30 (solar wind).
    Series s = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    Result r = g1g2(s, 60, 100);
    EXPECT_EQ(r.status, -29);
    EXPECT_GT(r.g2, 0.0f);
    r = g1g2(s, 100, 60);
    EXPECT_EQ(r.status, -30);
    // The same on another day than the observation's: nothing computed.
    r = g1g2(s, 60, 100, 73);
    EXPECT_EQ(r.status, -44);
    EXPECT_EQ(r.g2, -1.0f);
    r = g1g2(s, 100, 60, 73);
    EXPECT_EQ(r.status, -46);

    // A 301 s IMF gap 20 minutes back: the walk stops there, the bins before it are used and the
    // warning's yes clears the status.
    Series gap = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    for (int i = 1; i <= 80; ++i) gap.imf->IMF_T(i) -= 241.0f;  // 60 + 241 = 301 s between 80 and 81
    r = g1g2(gap, 100, 100);
    EXPECT_EQ(r.status, 0);
    // Records 100..81 make bins 1..4 (6+6+6+2 records): four bins pair with the wind.
    EXPECT_FLOAT_EQ(r.g2, 4.0f * 2000.0f * 0.000208333f);
    // A 300 s gap is no gap.
    Series ok = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    for (int i = 1; i <= 80; ++i) ok.imf->IMF_T(i) -= 240.0f;
    EXPECT_EQ(g1g2(ok, 100, 100).status, 0);
}

TEST(G1G2, NoBinWithBothSeriesGivesNoDriving) {
    // The solar-wind walk starts at record 1 and adds nothing: no bin holds both series.
    const Series s = constant(100, 60.0f, 0.0f, -5.0f, 400.0f);
    const Result r = g1g2(s, 100, 1);
    EXPECT_EQ(r.g1, 0.0f);
    EXPECT_EQ(r.g2, 0.0f);
}

}  // namespace
}  // namespace zyr

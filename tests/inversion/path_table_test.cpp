// Reading the path table at a distance, and the straight-ray path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/path_table.h"

namespace zyr {
namespace {

// Quiet NaN written into every unused slot, so any read past NFL makes a result non-finite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A table whose distances grow irregularly; values are f(dist) for the given function.
// Entries past the path are poisoned so that any read beyond NFL shows.
template <class F, class G>
void fill_table(int n, F fh_of, G ri_of) {
    auto& p = RAY_PATH_TABLE;
    p = {};
    // Slots run from 1 to kMaxPathPoints. Every one is poisoned first, and only the first n are
    // overwritten afterwards.
    for (int i = 1; i <= kMaxPathPoints; ++i) {
        p.PATH_DIST(i) = kNaN;
        p.PATH_FH(i) = kNaN;
        p.PATH_RI(i) = kNaN;
        p.PATH_XGSM(i) = p.PATH_YGSM(i) = p.PATH_ZGSM(i) = kNaN;
    }
    // PATH_DIST(1) is always 0. The steps cycle unevenly (i = 1 gives 0.0035, 2 gives 0.004, 3
    // gives 0.005, 4 gives 0.003), so distances rise strictly but not uniformly.
    float s = 0.0f;
    for (int i = 1; i <= n; ++i) {
        p.PATH_DIST(i) = s;
        p.PATH_FH(i) = fh_of(s);
        p.PATH_RI(i) = ri_of(s);
        // The coordinates are linear in s, so a parabola through any three points reproduces them
        // up to rounding.
        p.PATH_XGSM(i) = 2.0 + 0.5 * s;
        p.PATH_YGSM(i) = -1.0 + s;
        p.PATH_ZGSM(i) = 3.0 - 0.25 * s;
        s += (i % 3 == 0) ? 0.005f : 0.003f + 0.0005f * float(i % 4);
    }
    p.NFL = n;
}

// The search of the path as a plain upward scan from point 1, with the same parabola.
float reference_value(float r, const Vec<float, kMaxPathPoints>& f) {
    const auto& p = RAY_PATH_TABLE;
    const int n = p.NFL;
    // At or past the last distance the last value is returned with no extrapolation. This also
    // guarantees i0 < n below, so i0 + 1 exists.
    if (r >= p.PATH_DIST(n)) return f(n);
    // i0 ends as the last point whose distance is not above r. A negative r leaves it at 1.
    int i0 = 1;
    for (int i = 1; i <= n; ++i) {
        if (p.PATH_DIST(i) > r) break;
        i0 = i;
    }
    // Inside the table the parabola uses i0 and its two neighbours. At the first point it uses
    // points 2 and 3 instead, which needs n of at least 3.
    const int a = i0 == 1 ? 2 : i0 - 1, b = i0 == 1 ? 3 : i0 + 1;
    const float x0 = p.PATH_DIST(i0), f0 = f(i0);
    const float d = r - x0, d1 = p.PATH_DIST(a) - x0, d2 = p.PATH_DIST(b) - x0;
    const float f1 = f(a), f2 = f(b);
    // den equals d1 d2 (d1 - d2), which is nonzero while distances differ. qa and qb solve f0 + qb
    // d + qa d^2 through the two offset points, so d = 0 returns f0 exactly.
    const float den = d1 * d1 * d2 - d2 * d2 * d1;
    const float qa = ((f1 - f0) * d2 - (f2 - f0) * d1) / den;
    const float qb = ((f2 - f0) * (d1 * d1) - (f1 - f0) * (d2 * d2)) / den;
    return f0 + qb * d + qa * (d * d);
}

TEST(PathTable, ExactAtTablePointsAndClampedAtTheEnd) {
    fill_table(50, [](float s) { return 300.0f - 40.0f * s + 7.0f * s * s; }, [](float s) { return 1.0f + s; });
    const auto& p = RAY_PATH_TABLE;
    for (int dm : {0, 1}) {
        RUN_CONTROL_BLOCK.DUCT_MODE = dm;
        for (int i = 1; i <= 50; ++i) {
            float fh, ri;
            GET_FHRI(p.PATH_DIST(i), fh, ri);
            EXPECT_EQ(fh, p.PATH_FH(i)) << i;
            // With DUCT_MODE 1 the angle is the first point's at every point but the last. At the
            // last point the end clamp returns that point's own value.
            EXPECT_EQ(ri, dm == 0 || i == 50 ? p.PATH_RI(i) : p.PATH_RI(1)) << i;
            float x, y, z;
            GET_RAY_GSM(p.PATH_DIST(i), x, y, z);
            EXPECT_EQ(x, float(p.PATH_XGSM(i)));
            EXPECT_EQ(y, float(p.PATH_YGSM(i)));
            EXPECT_EQ(z, float(p.PATH_ZGSM(i)));
        }
        // The end point itself, one step past it, far past it and infinity all clamp to point 50.
        for (float r : {p.PATH_DIST(50), p.PATH_DIST(50) + 1e-3f, 1e6f, std::numeric_limits<float>::infinity()}) {
            float fh, ri, x, y, z;
            GET_FHRI(r, fh, ri);
            GET_RAY_GSM(r, x, y, z);
            EXPECT_EQ(fh, p.PATH_FH(50));
            EXPECT_EQ(ri, p.PATH_RI(50));  // no extrapolation, also on a ducted path
            EXPECT_EQ(x, float(p.PATH_XGSM(50)));
            EXPECT_EQ(z, float(p.PATH_ZGSM(50)));
        }
    }
}

TEST(PathTable, ParabolaBetweenPointsReproducesQuadraticAndLinearTables) {
    fill_table(40, [](float s) { return 100.0f + 30.0f * s - 50.0f * s * s; }, [](float s) { return 0.5f - 2.0f * s; });
    RUN_CONTROL_BLOCK.DUCT_MODE = 0;
    const auto& p = RAY_PATH_TABLE;
    // The loop stops at 39 so that i + 1 stays inside the 40 points.
    for (int i = 1; i < 40; ++i) {
        for (float t : {0.25f, 0.5f, 0.9f}) {
            const float r = p.PATH_DIST(i) + t * (p.PATH_DIST(i + 1) - p.PATH_DIST(i));
            float fh, ri, x, y, z;
            GET_FHRI(r, fh, ri);
            GET_RAY_GSM(r, x, y, z);
            // fh is quadratic in s, so the parabola reproduces it. The wider bound covers float
            // rounding of values near 100.
            EXPECT_NEAR(fh, 100.0f + 30.0f * r - 50.0f * r * r, 2e-4f) << i;
            EXPECT_NEAR(ri, 0.5f - 2.0f * r, 2e-6f) << i;
            EXPECT_NEAR(x, 2.0f + 0.5f * r, 2e-6f);
            EXPECT_NEAR(y, -1.0f + r, 2e-6f);
            EXPECT_NEAR(z, 3.0f - 0.25f * r, 2e-6f);
        }
    }
    // On a ducted path the angle is the satellite's for every distance below the end.
    RUN_CONTROL_BLOCK.DUCT_MODE = 2;
    float fh, ri;
    // 0.0337 lies well below the end of the 40-point path, so the ducted rule applies rather than
    // the end clamp.
    GET_FHRI(0.0337f, fh, ri);
    EXPECT_EQ(ri, p.PATH_RI(1));
}

TEST(PathTable, BisectionGivesTheSameResultsAsTheUpwardScan) {
    fill_table(3000, [](float s) { return 500.0f * std::exp(-s) + 3.0f * std::sin(40.0f * s); },
               [](float s) { return std::cos(3.0f * s); });
    RUN_CONTROL_BLOCK.DUCT_MODE = 0;
    const auto& p = RAY_PATH_TABLE;
    std::mt19937 gen(7);
    // The range runs 1% past the last distance so that the end clamp is drawn too.
    std::uniform_real_distribution<float> u(0.0f, p.PATH_DIST(3000) * 1.01f);
    for (int k = 0; k < 20000; ++k) {
        // Random distances, table distances and their float neighbours.
        float r = u(gen);
        // k % 4 chooses the kind of distance: 0 a random one, 1 a table distance, 2 and 3 the next
        // float above and below it.
        if (k % 4 == 1) r = p.PATH_DIST(1 + k % 3000);
        if (k % 4 == 2) r = std::nextafter(p.PATH_DIST(1 + k % 3000), 1e9f);
        if (k % 4 == 3) r = std::nextafter(p.PATH_DIST(1 + k % 3000), -1e9f);
        // Only the float just below PATH_DIST(1) = 0 can be negative, and those draws are skipped.
        if (r < 0.0f) continue;
        float fh, ri;
        GET_FHRI(r, fh, ri);
        // Exact equality demands that the bisection pick the same i0 as the scan and round
        // identically. A neighbouring-float distance exposes any off-by-one bracket.
        ASSERT_EQ(fh, reference_value(r, p.PATH_FH)) << r;
        ASSERT_EQ(ri, reference_value(r, p.PATH_RI)) << r;
    }
}

TEST(PathTable, ShortPathsAndNegativeDistancesStayInsideTheTable) {
    RUN_CONTROL_BLOCK.DUCT_MODE = 0;
    auto line = [](float s) { return 10.0f + 100.0f * s; };
    struct Case {
        int nfl;
        float r;
        float fh;
    };
    const Case cases[] = {
        {1, 0.0f, 10.0f},        // the satellite alone
        {1, 0.5f, 10.0f},
        {2, 0.0015f, 10.15f},    // two points: the straight line through them
        {2, 0.0f, 10.0f},
        {3, -0.01f, 10.0f},      // before the satellite: the satellite's values
        {0, 0.0f, 10.0f},        // an empty table reads its first slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "NFL " << c.nfl << " R " << c.r);
        // At least one point is filled before NFL is set to the case's value. Slot 1 then holds a
        // real value while all later slots are NaN, so finite outputs show nothing past the path
        // was read.
        fill_table(c.nfl > 0 ? c.nfl : 1, line, line);
        RAY_PATH_TABLE.NFL = c.nfl;
        float fh, ri, x, y, z;
        GET_FHRI(c.r, fh, ri);
        GET_RAY_GSM(c.r, x, y, z);
        EXPECT_NEAR(fh, c.fh, 1e-4f);
        // ri is filled from the same line, so it must match fh.
        EXPECT_NEAR(ri, c.fh, 1e-4f);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
    }
    // A not-a-number distance stays inside the table too.
    fill_table(10, line, line);
    float fh, ri;
    GET_FHRI(kNaN, fh, ri);
    EXPECT_TRUE(std::isnan(fh));
}

TEST(PathTable, ListingAnglesAndLongitudes) {
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    // The three checks fit 90 minus the angle in degrees, clamped at 180: 0 rad gives 90, pi/2
    // gives 0, and -2 rad (about 204.6) gives 180.
    EXPECT_EQ(bk_degrees(float(TILT_PI_BLOCK.PI8 / 2)), 0.0f);  // along the field: 0 (not -0.000...)
    EXPECT_EQ(bk_degrees(-2.0f), 180.0f);                        // beyond 180 is clamped
    EXPECT_NEAR(bk_degrees(0.0f), 90.0f, 1e-6f);
    struct Case {
        float x, y, lon;
    };
    // Longitudes run from +x towards +y in [0, 360), so (0, -1) is 270 rather than -90. The origin
    // gives 90.
    const Case cases[] = {{1, 0, 0}, {0, 1, 90}, {0, -1, 270}, {0, 0, 90}, {-1, 0, 180}, {1, -1, 315},
                          {-1, 1, 135}, {-1, -1, 225}, {1, 1, 45}};
    for (const auto& c : cases) EXPECT_NEAR(mag_longitude(c.x, c.y), c.lon, 1e-4f) << c.x << " " << c.y;
}

}  // namespace
}  // namespace zyr

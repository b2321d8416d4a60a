// IGRF-10 tables, the coefficients of a date and the synthesis, against the published values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/blocks_field.h"
#include "common/blocks_run.h"
#include "field/igrf.h"
#include "field/igrf_coeffs.h"
#include "field/recalc.h"
#include "field/rotations.h"

namespace zyr {
namespace {

int kidx(int n, int m) { return n * (n + 1) / 2 + m + 1; }
constexpr int k1965 = 1, k2000 = 8, k2005 = 9;

TEST(IgrfTables, HoldThePublishedTellingValues) {
    EXPECT_EQ(IGRF_TABLE_G(kidx(1, 0), k1965), -30334.0f);
    EXPECT_EQ(IGRF_TABLE_G(kidx(1, 0), k2000), -29619.4f);
    EXPECT_EQ(IGRF_TABLE_G(kidx(1, 0), k2005), -29556.8f);
    EXPECT_EQ(IGRF_TABLE_G(kidx(1, 1), k2005), -1671.8f);
    EXPECT_EQ(IGRF_TABLE_H(kidx(1, 1), k2005), 5080.0f);
    EXPECT_EQ(IGRF_SV_G(kidx(1, 0)), 8.8f);
    EXPECT_EQ(IGRF_SV_G(kidx(1, 1)), 10.8f);
    EXPECT_EQ(IGRF_SV_H(kidx(1, 1)), -21.3f);
    // Last coefficients of the highest degree, so a shifted index shows.
    EXPECT_EQ(IGRF_TABLE_G(105, k2000), 0.1f);
    EXPECT_EQ(IGRF_TABLE_H(105, k2000), -0.9f);
    EXPECT_EQ(IGRF_TABLE_H(105, k2005), -1.0f);
}

TEST(IgrfTables, DegreeStructure) {
    for (int e = 1; e <= 9; ++e) {
        EXPECT_EQ(IGRF_TABLE_G(1, e), 0.0f);
        for (int n = 1; n <= 13; ++n) EXPECT_EQ(IGRF_TABLE_H(kidx(n, 0), e), 0.0f) << n;
        int nonzero_high = 0;
        for (int k = 67; k <= 105; ++k) nonzero_high += IGRF_TABLE_G(k, e) != 0.0f;
        if (e <= 7)
            EXPECT_EQ(nonzero_high, 0) << "epoch column " << e;  // 1965-1995: degree 10
        else
            EXPECT_GT(nonzero_high, 20) << "epoch column " << e;
        int nonzero_10 = 0;
        for (int k = kidx(10, 0); k <= 66; ++k) nonzero_10 += IGRF_TABLE_G(k, e) != 0.0f;
        EXPECT_GT(nonzero_10, 3);
    }
}

// Schmidt factors as RECALC applies them (sequence of products, single precision).
Vec<float, 105> schmidt_factors() {
    Vec<float, 105> f{};
    f(1) = 1.0f;
    float S = 1.0f;
    for (int N = 2; N <= 14; ++N) {
        const int k = N * (N - 1) / 2 + 1;
        S = S * float(2 * N - 3) / float(N - 1);
        f(k) = S;
        float P = S;
        for (int M = 2; M <= N; ++M) {
            P = P * std::sqrt((M == 2 ? 2.0f : 1.0f) * float(N - M + 1) / float(N + M - 2));
            f(k + M - 1) = P;
        }
    }
    return f;
}

TEST(IgrfDates, EpochDatesGiveTheTableValuesExactly) {
    const Vec<float, 105> f = schmidt_factors();
    struct Case { int year; int col; } cases[] = {{2000, k2000}, {2005, k2005}, {1965, k1965}};
    for (const auto& c : cases) {
        double psi;
        RECALC(c.year, 1, 0, 0, 0, psi);
        for (int k = 2; k <= 105; ++k) {
            EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_G(k), IGRF_TABLE_G(k, c.col) * f(k)) << c.year << " " << k;
            EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_H(k), IGRF_TABLE_H(k, c.col) * f(k)) << c.year << " " << k;
        }
    }
}

TEST(IgrfDates, HighDegreesGrowFrom1995AndVanishBefore) {
    const Vec<float, 105> f = schmidt_factors();
    double psi;
    // 1997, day 183: degrees 11 to 13 are F2 times their 2000 values.
    RECALC(1997, 183, 12, 0, 0, psi);
    const float F2 = (1997.0f + 182.0f / 365.25f - 1995.0f) / 5.0f;
    for (int k = 67; k <= 105; ++k) {
        const float expect = ((1.0f - F2) * 0.0f + F2 * IGRF_TABLE_G(k, k2000)) * f(k);
        EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_G(k), expect) << k;
    }
    EXPECT_NE(IGRF_COEFF_BLOCK.IGRF_G(kidx(13, 0)), 0.0f);
    // A date before 1995 after a later one: no trace of the later high degrees.
    RECALC(2003, 100, 0, 0, 0, psi);
    RECALC(1993, 100, 0, 0, 0, psi);
    for (int k = 67; k <= 105; ++k) {
        EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_G(k), 0.0f) << k;
        EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_H(k), 0.0f) << k;
    }
}

TEST(IgrfDates, SecularVariationAfter2005) {
    const Vec<float, 105> f = schmidt_factors();
    double psi;
    RECALC(2008, 1, 0, 0, 0, psi);
    const float DT = 2008.0f - 2005.0f;
    EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_G(2), (IGRF_TABLE_G(2, k2005) + DT * 8.8f) * f(2));
    EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_H(3), (IGRF_TABLE_H(3, k2005) + DT * -21.3f) * f(3));
    for (int k = 46; k <= 105; ++k) EXPECT_EQ(IGRF_COEFF_BLOCK.IGRF_G(k), IGRF_TABLE_G(k, k2005) * f(k));
}

TEST(IgrfDates, LegendreRecursionCoefficients) {
    double psi;
    RECALC(2000, 1, 0, 0, 0, psi);
    for (int N = 1; N <= 14; ++N)
        for (int M = 1; M <= N; ++M) {
            const float expect = float((N - M) * (N + M - 2)) / float((2 * N - 1) * (2 * N - 3));
            EXPECT_EQ(IGRF_COEFF_BLOCK.LEGENDRE_REC(N * (N - 1) / 2 + M), expect);
        }
}

// GEO field at a GEO point (Earth radii), through the GSM entry.
void igrf_geo(float x, float y, float z, double b[3]) {
    float gx, gy, gz, hx, hy, hz, bx, by, bz;
    GEOGSM(x, y, z, gx, gy, gz, 1);
    IGRF_GSM(gx, gy, gz, hx, hy, hz);
    GEOGSM(bx, by, bz, hx, hy, hz, -1);
    b[0] = bx;
    b[1] = by;
    b[2] = bz;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

TEST(IgrfReference, PublishedSynthesisValues) {
    std::ifstream in(std::string(ZYR_TEST_DATA_DIR) + "/igrf/igrf13syn_geocentric_1965-2000.txt");
    ASSERT_TRUE(in) << "reference file absent";
    const double deg = M_PI / 180.0;
    int rows = 0, whole = 0, in1997 = 0, before1995 = 0;
    double worst_whole = 0.0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        double date, rkm, colat, elon, X, Y, Z, F;
        ASSERT_TRUE(bool(ss >> date >> rkm >> colat >> elon >> X >> Y >> Z >> F)) << line;
        ++rows;
        const int year = int(std::floor(date));
        // Whole years are day 1 exactly; other dates go to their nearest day of year.
        const double ndays = is_leap(year) ? 366.0 : 365.0;
        const double day_real = (date - year) * ndays;
        const int iday = int(std::lround(day_real)) + 1;
        const double th = colat * deg, ph = elon * deg;
        const double Br = -Z, Bt = -X, Bp = Y;
        const double ref[3] = {
            Br * std::sin(th) * std::cos(ph) + Bt * std::cos(th) * std::cos(ph) - Bp * std::sin(ph),
            Br * std::sin(th) * std::sin(ph) + Bt * std::cos(th) * std::sin(ph) + Bp * std::cos(ph),
            Br * std::cos(th) - Bt * std::sin(th)};
        const double r = rkm / 6371.2;
        const float x = float(r * std::sin(th) * std::cos(ph));
        const float y = float(r * std::sin(th) * std::sin(ph));
        const float z = float(r * std::cos(th));
        double psi, b[3], b_next[3];
        RECALC(year, iday, 0, 0, 0, psi);
        igrf_geo(x, y, z, b);
        // The program's own dates are whole days: away from day 1 the tolerance adds the
        // field's change over the distance between the row's date and the day used, taken from
        // the field's change over one day.
        double tol = 0.25;
        if (date != double(year)) {
            RECALC(year, iday + 1, 0, 0, 0, psi);
            igrf_geo(x, y, z, b_next);
            // Distance in years between the row's date and the program's t for that day.
            const double t_prog = year + (iday - 1) / 365.25;
            const double dt_days = std::fabs(date - t_prog) * 365.25;
            double rate = 0.0;
            for (int i = 0; i < 3; ++i) rate = std::max(rate, std::fabs(b_next[i] - b[i]));
            tol += rate * dt_days;
        } else {
            ++whole;
        }
        if (year == 1997) ++in1997;
        if (year < 1995) ++before1995;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b[i], ref[i], tol) << "row " << line << " component " << i;
            if (date == double(year)) worst_whole = std::max(worst_whole, std::fabs(b[i] - ref[i]));
        }
    }
    EXPECT_EQ(rows, 541);
    EXPECT_GT(whole, 10);
    EXPECT_GT(in1997, 0);
    EXPECT_GT(before1995, 0);
    RecordProperty("worst_whole_year_nT", std::to_string(worst_whole));
}

// Zero coefficients except one of degree n (order 0): the field is non-zero only when the
// synthesis reaches degree n at that distance.
bool reaches_degree(int n, float r) {
    double psi;
    RECALC(2000, 1, 0, 0, 0, psi);
    for (int k = 1; k <= 105; ++k) IGRF_COEFF_BLOCK.IGRF_G(k) = IGRF_COEFF_BLOCK.IGRF_H(k) = 0.0f;
    IGRF_COEFF_BLOCK.IGRF_G(kidx(n, 0)) = 1000.0f;
    // A GEO point at distance r (GSM is a rotation of GEO: same distance).
    float gx, gy, gz, bx, by, bz, x = r * 0.6f, y = 0.0f, z = r * 0.8f;
    GEOGSM(x, y, z, gx, gy, gz, 1);
    IGRF_GSM(gx, gy, gz, bx, by, bz);
    return bx != 0.0f || by != 0.0f || bz != 0.0f;
}

TEST(IgrfSynthesis, MaximalDegreeFallsWithDistance) {
    struct Case { float r; int degree; } cases[] = {
        {1.5f, 13}, {1.999f, 13}, {2.0f, 10}, {3.5f, 9}, {4.5f, 8}, {5.5f, 7},
        {8.9f, 6}, {13.0f, 5}, {28.9f, 4}, {29.0f, 3}, {100.0f, 3}};
    for (const auto& c : cases) {
        // The point is set up in GEO: take a distance that rounds cleanly.
        EXPECT_TRUE(reaches_degree(c.degree, c.r)) << c.r;
        if (c.degree < 13) { EXPECT_FALSE(reaches_degree(c.degree + 1, c.r)) << c.r; }
    }
}

TEST(IgrfSynthesis, PoleBranchIsTheLimitOfNearbyPoints) {
    double psi;
    RECALC(2003, 50, 6, 0, 0, psi);
    for (float zsign : {1.0f, -1.0f}) {
        const float z = 1.3f * zsign;
        double at_pole[3], tiny[3], mean[3] = {0, 0, 0};
        igrf_geo(0.0f, 0.0f, z, at_pole);
        // Four points 2e-4 off the axis (regular branch): their mean cancels the gradient.
        const float d = 2.0e-4f;
        const float off[4][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}};
        for (const auto& o : off) {
            double b[3];
            igrf_geo(o[0], o[1], z, b);
            for (int i = 0; i < 3; ++i) mean[i] += b[i] / 4.0;
        }
        igrf_geo(3.0e-6f, -4.0e-6f, z, tiny);  // 0 < s < 1e-5: pole branch as well
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(at_pole[i], mean[i], 0.5) << zsign << " " << i;
            EXPECT_NEAR(at_pole[i], tiny[i], 1.0) << zsign << " " << i;
        }
    }
}

TEST(IgrfSynthesis, DegreeOneMatchesTheDipole) {
    double psi;
    RECALC(1985, 200, 15, 30, 0, psi);
    for (int k = 4; k <= 105; ++k) IGRF_COEFF_BLOCK.IGRF_G(k) = IGRF_COEFF_BLOCK.IGRF_H(k) = 0.0f;
    const float pts[][3] = {{1.2f, 0.3f, -0.4f}, {-3.0f, 2.0f, 1.0f}, {0.1f, -0.2f, 6.5f}, {-10.0f, 0.0f, 0.5f}};
    for (const auto& p : pts) {
        float ix, iy, iz, dx, dy, dz;
        IGRF_GSM(p[0], p[1], p[2], ix, iy, iz);
        DIP(p[0], p[1], p[2], dx, dy, dz);
        const float mag = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_NEAR(ix, dx, 2e-5f * mag);
        EXPECT_NEAR(iy, dy, 2e-5f * mag);
        EXPECT_NEAR(iz, dz, 2e-5f * mag);
    }
}

}  // namespace
}  // namespace zyr

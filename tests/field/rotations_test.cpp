// Per-date set-up and the rotations between coordinate systems.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/blocks_field.h"
#include "common/blocks_run.h"
#include "field/recalc.h"
#include "field/rotations.h"

namespace zyr {
namespace {

// Multiplies an angle in radians to give degrees, since the rotation routines work in radians and
// the expected values below are in degrees.
constexpr double kDeg = 180.0 / M_PI;

using Rotation = void (*)(float&, float&, float&, float&, float&, float&, int32_t);

// A moment as year, day of the year, hour, minute and second, the argument order RECALC and
// SUN_EARTH take.
struct Date { int y, d, h, m, s; };
// Five moments spread over 1967 to 2009, all inside the 1965-2010 interval RECALC accepts without
// clamping, with day numbers from 1 to 355 and times from midnight to 23:59:59.
const Date kDates[] = {{1967, 40, 3, 10, 5}, {1988, 180, 12, 0, 0}, {1997, 300, 23, 59, 59},
                       {2005, 1, 0, 0, 0}, {2009, 355, 17, 45, 30}};

// For each date, RECALC must leave a GEO-to-GSM matrix that is a proper rotation, cosine and sine
// pairs that lie on the unit circle, and a tilt whose double and single forms agree.
TEST(RotationsSetUp, RotationQuantitiesAreOrthonormal) {
    for (const Date& t : kDates) {
        double psi;
        // RECALC writes its results into the shared TRANSFORM_BLOCK, so the reference taken next
        // must be read only after this call.
        RECALC(t.y, t.d, t.h, t.m, t.s, psi);
        const TransformBlock& T = TRANSFORM_BLOCK;
        const Mat<float, 3, 3>& A = T.GEO_TO_GSM;
        // Mat is indexed from 1, so the loops run over 1..3.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                double dot = 0.0;
                // Row i dotted with row j, accumulated in double so the test adds no rounding of
                // its own; orthonormal rows give 1 on the diagonal and 0 elsewhere within 1e-6.
                for (int k = 1; k <= 3; ++k) dot += double(A(i, k)) * A(j, k);
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6) << t.y << " " << i << j;
            }
        // A proper rotation, not a reflection.
        const double det = A(1, 1) * (A(2, 2) * A(3, 3) - A(2, 3) * A(3, 2)) -
                           A(1, 2) * (A(2, 1) * A(3, 3) - A(2, 3) * A(3, 1)) +
                           A(1, 3) * (A(2, 1) * A(3, 2) - A(2, 2) * A(3, 1));
        // Cofactor expansion along the first row; orthonormal rows alone would also allow a
        // determinant of -1, which this excludes.
        EXPECT_NEAR(det, 1.0, 1e-6);
        // Each pair holds the cosine and sine of one angle, so the sum of their squares is 1 up to
        // single-precision rounding (2e-6).
        const float pairs[][2] = {{T.MAG_SM_COS, T.MAG_SM_SIN}, {T.TILT_COS, T.TILT_SIN},
                                  {T.GSE_GSM_COS, T.GSE_GSM_SIN}, {T.GST_COS, T.GST_SIN}};
        // Each pair must lie on the unit circle to within single-precision rounding, 2e-6.
        for (const auto& p : pairs) EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1.0f, 2e-6f) << t.y;
        // The tilt is carried as single precision, widened.
        EXPECT_EQ(psi, double(T.DIPOLE_TILT));
        // Exact equality with the single-precision asin of the stored sine, so DIPOLE_TILT is
        // derived from TILT_SIN in float.
        EXPECT_EQ(T.DIPOLE_TILT, std::asin(T.TILT_SIN));
    }
}

// SUN_EARTH returns the Greenwich sidereal time and the Sun's ecliptic longitude, right ascension
// and declination, all in radians, for a year and day of the year.
TEST(RotationsSetUp, SunAndSiderealTime) {
    float gst, slong, srasn, sdec;
    // Greenwich mean sidereal time at 2000-01-01 12:00 UT is 280.46 degrees.
    SUN_EARTH(2000, 1, 12, 0, 0, gst, slong, srasn, sdec);
    // 0.01 degree tolerance on the sidereal time; near 1 January the declination is close to its
    // December minimum, about -23 degrees.
    EXPECT_NEAR(gst * kDeg, 280.46, 0.01);
    EXPECT_NEAR(sdec * kDeg, -23.03, 0.05);
    // June solstice 2001 (21 June, 07:38 UT): the declination peaks at the obliquity.
    SUN_EARTH(2001, 172, 7, 38, 0, gst, slong, srasn, sdec);
    EXPECT_NEAR(sdec * kDeg, 23.44, 0.01);
    // At the June solstice the Sun stands at ecliptic longitude 90 degrees and, because of that,
    // at right ascension 90 degrees too.
    EXPECT_NEAR(slong * kDeg, 90.0, 0.05);
    EXPECT_NEAR(srasn * kDeg, 90.0, 0.05);
    // Outside 1901-2099 nothing is computed.
    float keep[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Both years lie just outside 1901-2099, so all four outputs must keep the values set above;
    // the first and last are checked.
    SUN_EARTH(1900, 100, 0, 0, 0, keep[0], keep[1], keep[2], keep[3]);
    SUN_EARTH(2100, 100, 0, 0, 0, keep[0], keep[1], keep[2], keep[3]);
    EXPECT_EQ(keep[0], 1.0f);
    EXPECT_EQ(keep[3], 4.0f);
}

// The northern end of the dipole axis leans towards the Sun in June, away in December: over a
// day the tilt swings between the Sun's declination minus and plus the axis' colatitude.
TEST(RotationsSetUp, DipoleTiltAtTheSolstices) {
    // Day 172 is 21 June and day 355 is 21 December 2001 (151+30+31+31+30+31+30 = 334 days before
    // December, plus 21).
    struct Case { int day; double decl; } cases[] = {{172, 23.44}, {355, -23.44}};
    for (const auto& c : cases) {
        double lo = 1e9, hi = -1e9, psi;
        // Samples the whole day every ten minutes, 144 times, with the hour and minute taken from
        // the running minute count.
        for (int minute = 0; minute < 24 * 60; minute += 10) {
            RECALC(2001, c.day, minute / 60, minute % 60, 0, psi);
            lo = std::min(lo, psi * kDeg);
            hi = std::max(hi, psi * kDeg);
        }
        // DIPOLE_AXIS_GEO(1) is the sine of the dipole axis' colatitude, so this gives the
        // colatitude in degrees, which must lie between 9 and 12.
        const double theta0 = std::asin(TRANSFORM_BLOCK.DIPOLE_AXIS_GEO(1)) * kDeg;
        EXPECT_GT(theta0, 9.0);
        EXPECT_LT(theta0, 12.0);
        // The daily extremes must come within 0.3 degree of declination plus and minus the
        // colatitude; the ten-minute sampling can miss the true extreme by a little.
        EXPECT_NEAR(hi, c.decl + theta0, 0.3) << c.day;
        EXPECT_NEAR(lo, c.decl - theta0, 0.3) << c.day;
        // With a declination of 23.44 and a colatitude of about 11, the June tilt stays above 10
        // degrees all day and the December tilt stays below -10.
        if (c.decl > 0)
            EXPECT_GT(lo, 10.0);
        else
            EXPECT_LT(hi, -10.0);
    }
}

TEST(RotationsSetUp, YearOutsideTheModelIsClampedWithAWarning) {
    // Years after 2010 are replaced by 2010 and years before 1965 by 1965, close to the limit or
    // far from it.
    struct Case { int passed, used; } cases[] = {{2011, 2010}, {2030, 2010}, {1964, 1965}, {1900, 1965}};
    for (const auto& c : cases) {
        double psi_used, psi_passed;
        // The run at the clamped year sets the reference: the coefficient and transform blocks are
        // copied by value right after it.
        RECALC(c.used, 77, 5, 6, 7, psi_used);
        const IgrfCoeffBlock coeffs = IGRF_COEFF_BLOCK;
        const TransformBlock rot = TRANSFORM_BLOCK;
        // Only the out-of-range call is captured, so the warning can be compared with the whole
        // captured text.
        testing::internal::CaptureStdout();
        RECALC(c.passed, 77, 5, 6, 7, psi_passed);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(psi_passed, psi_used);
        // Byte-for-byte comparison: the passed year must leave the coefficient and transform
        // blocks exactly as the clamped year did.
        EXPECT_EQ(std::memcmp(&coeffs, &IGRF_COEFF_BLOCK, sizeof coeffs), 0) << c.passed;
        EXPECT_EQ(std::memcmp(&rot, &TRANSFORM_BLOCK, sizeof rot), 0) << c.passed;
        // The warning starts and ends with two newlines and gives the passed and the used year on
        // separate lines.
        const std::string expect = "\n\n **** RECALC WARNS: YEAR IS OUT OF INTERVAL 1965-2010: IYEAR=" +
                                   std::to_string(c.passed) +
                                   "\n      CALCULATIONS WILL BE DONE FOR IYEAR=" +
                                   std::to_string(c.used) + "\n\n";
        EXPECT_EQ(out, expect);
    }
    // The limits themselves, 1965 and 2010 (day 365), are inside the interval and print nothing.
    testing::internal::CaptureStdout();
    double psi;
    RECALC(1965, 1, 0, 0, 0, psi);
    RECALC(2010, 365, 0, 0, 0, psi);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// One pairwise rotation and the axis it leaves unchanged, for the round-trip test.
struct Pair {
    const char* name;
    // Reads one triple and writes the other: J = 1 goes from the first three arguments to the
    // second three, and J <= 0 goes back.
    Rotation f;
    int kept;  // axis both systems share (1 = X, 2 = Y, 3 = Z), 0 when none
};
// MAGSM and GEIGEO rotate about Z, GSMGSE about X and SMGSM about Y; GEOGSM and GEIGSM share no
// axis, so 0 skips the shared-axis check.
const Pair kPairs[] = {{"MAGSM", MAGSM, 3}, {"GSMGSE", GSMGSE, 1}, {"SMGSM", SMGSM, 2},
                       {"GEIGEO", GEIGEO, 3}, {"GEOGSM", GEOGSM, 0}, {"GEIGSM", GEIGSM, 0}};

// At one fixed date, a forward rotation must keep the vector's length and the shared axis, and the
// rotation back must recover the input.
TEST(RotationsPairs, RoundTripsKeepLengthAndSharedAxis) {
    double psi;
    // RECALC must run first: the rotations read the matrices it leaves in TRANSFORM_BLOCK.
    RECALC(1993, 123, 8, 20, 0, psi);
    const float pts[][3] = {{1.0f, 0.0f, 0.0f}, {0.3f, -2.0f, 1.7f}, {-5.5f, 4.0f, -0.25f}};
    for (const Pair& p : kPairs) {
        for (const auto& v : pts) {
            for (int back : {-1, 0}) {  // J = 0 goes back like J = -1
                float a1 = v[0], a2 = v[1], a3 = v[2], b1, b2, b3, c1, c2, c3;
                // Forward, J = 1: (a1, a2, a3) is read and (b1, b2, b3) is written.
                p.f(a1, a2, a3, b1, b2, b3, 1);
                EXPECT_EQ(a1, v[0]);  // the triple read is left alone
                const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // Tolerance relative to the length, 2e-6 of it, as single precision allows; for
                // (-5.5, 4, -0.25) the length is about 6.8.
                EXPECT_NEAR(std::sqrt(b1 * b1 + b2 * b2 + b3 * b3), len, 2e-6f * len) << p.name;
                // Back from (b1, b2, b3) into (c1, c2, c3), with J = -1 and then J = 0.
                p.f(c1, c2, c3, b1, b2, b3, back);
                EXPECT_NEAR(c1, v[0], 2e-6f * len) << p.name;
                EXPECT_NEAR(c2, v[1], 2e-6f * len) << p.name;
                EXPECT_NEAR(c3, v[2], 2e-6f * len) << p.name;
                const float in[3] = {v[0], v[1], v[2]}, out[3] = {b1, b2, b3};
                // Exact equality: a rotation about the shared axis copies that component, e.g.
                // GSMGSE with kept = 1 compares out[0] with in[0].
                if (p.kept) { EXPECT_EQ(out[p.kept - 1], in[p.kept - 1]) << p.name; }
            }
        }
    }
}

// MAG axes in GEO from the dipole axis, against the chain GEO -> GSM -> SM -> MAG.
TEST(RotationsPairs, GeoToMagDirectlyAndThroughGsmAndSm) {
    // For each date, the MAG axes built from the dipole axis in GEO must rotate a point the same
    // way as the three-step chain.
    for (const Date& t : kDates) {
        double psi;
        RECALC(t.y, t.d, t.h, t.m, t.s, psi);
        const Vec<float, 8>& a = TRANSFORM_BLOCK.DIPOLE_AXIS_GEO;
        // Sine and cosine of the axis' colatitude, then of its longitude, as stored in
        // DIPOLE_AXIS_GEO(1..4).
        const double st = a(1), ct = a(2), sl = a(3), cl = a(4);
        // zm is the dipole axis in GEO, ym lies in the GEO equator at right angles to it, and xm =
        // ym x zm completes a right-handed set; each is one row of the GEO-to-MAG matrix.
        const double xm[3] = {ct * cl, ct * sl, -st}, ym[3] = {-sl, cl, 0.0}, zm[3] = {st * cl, st * sl, ct};
        const float pts[][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {2.0f, -3.0f, 0.5f}};
        for (const auto& v : pts) {
            float g1 = v[0], g2 = v[1], g3 = v[2], m1, m2, m3, s1, s2, s3, m[3];
            // GEO to GSM forward, then GSM to SM and SM to MAG both with J = -1, since each of
            // those routines reads its second triple when going back.
            GEOGSM(g1, g2, g3, m1, m2, m3, 1);
            SMGSM(s1, s2, s3, m1, m2, m3, -1);
            MAGSM(m[0], m[1], m[2], s1, s2, s3, -1);
            const double direct[3] = {xm[0] * v[0] + xm[1] * v[1] + xm[2] * v[2],
                                      ym[0] * v[0] + ym[1] * v[1] + ym[2] * v[2],
                                      zm[0] * v[0] + zm[1] * v[1] + zm[2] * v[2]};
            // The absolute tolerance 1e-5 covers points up to about 3.6 in length, such as (2, -3,
            // 0.5).
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i], direct[i], 1e-5) << t.y << " " << i;
        }
    }
}

// SPHCAR with J = -1 turns Cartesian into spherical (radius, colatitude, longitude in radians),
// and with J = 1 goes the other way.
TEST(RotationsSpherical, AxisPointsAndRoundTrip) {
    // The -Y point gives a longitude of 3*pi/2 rather than -pi/2, so longitudes are returned in
    // [0, 2*pi).
    struct Case { float x, y, z, r, theta, phi; } cases[] = {
        {0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // z = 0 counts as above the equator plane
        {0.0f, 0.0f, -3.0f, 3.0f, 3.1415927f, 0.0f},
        {0.0f, -1.0f, 0.0f, 1.0f, 1.5707964f, 4.712389f},
    };
    for (const auto& c : cases) {
        // The outputs start at -1, so a case that left them unwritten would fail.
        float x = c.x, y = c.y, z = c.z, r = -1, th = -1, ph = -1;
        SPHCAR(r, th, ph, x, y, z, -1);
        EXPECT_FLOAT_EQ(r, c.r);
        EXPECT_FLOAT_EQ(th, c.theta);
        EXPECT_NEAR(ph, c.phi, 1e-6f);
    }
    float r = 1.7f, th = 2.0f, ph = 5.0f, x, y, z, r2, th2, ph2;
    // Spherical to Cartesian with J = 1, then back with J = 0, which must act like J = -1;
    // colatitude 2 and longitude 5 lie inside the returned ranges, so they come back unchanged.
    SPHCAR(r, th, ph, x, y, z, 1);
    SPHCAR(r2, th2, ph2, x, y, z, 0);
    EXPECT_NEAR(r2, r, 1e-6f);
    EXPECT_NEAR(th2, th, 1e-6f);
    EXPECT_NEAR(ph2, ph, 1e-6f);
    // A purely radial field points along the position.
    float bx, by, bz;
    // BSPCAR turns spherical components (radial, colatitude, longitude) at the given angles into
    // Cartesian ones; a unit radial field gives the unit position vector x/r, y/r, z/r.
    BSPCAR(th, ph, 1.0f, 0.0f, 0.0f, bx, by, bz);
    EXPECT_NEAR(bx, x / r, 1e-6f);
    EXPECT_NEAR(by, y / r, 1e-6f);
    EXPECT_NEAR(bz, z / r, 1e-6f);
}

// TILT_ANGLE must return the tilt RECALC stores for the same moment and must leave
// TILT_PI_BLOCK.PSI8 as it found it.
TEST(RotationsSetUp, TiltAngleRewritesTheBlocksButNotTheRunTilt) {
    // 0.125 is exact in binary, so the exact comparison at the end involves no rounding.
    TILT_PI_BLOCK.PSI8 = 0.125;
    const float tilt = TILT_ANGLE(1999, 200, 3, 0, 0);
    double psi;
    RECALC(1999, 200, 3, 0, 0, psi);
    // Exact equality between the returned tilt and the DIPOLE_TILT that RECALC leaves for the same
    // moment.
    EXPECT_EQ(tilt, TRANSFORM_BLOCK.DIPOLE_TILT);
    EXPECT_EQ(TILT_PI_BLOCK.PSI8, 0.125);
}

}  // namespace
}  // namespace zyr

// The satellite frame, magnetic coordinates and magnetic local time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/blocks_field.h"
#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/recalc.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "support/block_setup.h"

namespace zyr {
namespace {

void set_up_time() {
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    double psi;
    RECALC(2002, 250, 14, 30, 0, psi);
}

// Places the satellite at a GSM point and runs the driver's sequence of magnetic coordinates.
void place_satellite_gsm(float x, float y, float z) {
    test::set_satellite_gsm(x, y, z);
    CAL_MLT_SAT();
}

TEST(RotationsSatellite, LocalTimeOnTheGsmAxes) {
    set_up_time();
    struct Case { float x, y, z, mlt; } cases[] = {
        {3.0f, 0.0f, 0.0f, 12.0f}, {0.0f, 3.0f, 0.0f, 18.0f}, {0.0f, -3.0f, 0.0f, 6.0f},
        {-3.0f, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        place_satellite_gsm(c.x, c.y, c.z);
        const float mlt = SAT_ORBIT_BLOCK.SAT_MLT;
        EXPECT_GE(mlt, 0.0f);
        EXPECT_LT(mlt, 24.0f);
        const float d = std::fabs(mlt - c.mlt);
        EXPECT_LT(std::min(d, 24.0f - d), 2e-4f) << c.x << " " << c.y << " " << c.z << " -> " << mlt;
    }
    // On the midnight meridian itself the difference is exactly 0, not 24.
    place_satellite_gsm(-1.0f, 0.0f, 0.0f);
    EXPECT_EQ(SAT_ORBIT_BLOCK.SAT_MLT, 0.0f);
    // An absurd longitude ends in range instead of spinning; a non-finite one is left as is.
    for (float mlon : {1.0e30f, -7.0e12f, 1234.5f}) {
        SAT_ORBIT_BLOCK.SAT_MLON = mlon;
        CAL_MLT_SAT();
        EXPECT_GE(SAT_ORBIT_BLOCK.SAT_MLT, 0.0f) << mlon;
        EXPECT_LT(SAT_ORBIT_BLOCK.SAT_MLT, 24.0f) << mlon;
    }
    SAT_ORBIT_BLOCK.SAT_MLON = std::numeric_limits<float>::infinity();
    CAL_MLT_SAT();
    EXPECT_TRUE(std::isinf(SAT_ORBIT_BLOCK.SAT_MLT));
}

TEST(RotationsSatellite, MagneticLongitudeQuadrantsAndLatitude) {
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    TRANSFORM_BLOCK.MAG_SM_COS = 1.0f;  // SM = MAG
    TRANSFORM_BLOCK.MAG_SM_SIN = 0.0f;
    struct Case { float x, y, z, r, mlon, mlat; } cases[] = {
        {1, 0, 0, 1, 0, 0},     {-1, 0, 0, 1, 180, 0},   {0, 1, 0, 1, 90, 0},
        {0, -1, 0, 1, 270, 0},  {0, 0, 0.5f, 0.5f, 90, 90}, {1, 1, 0, 1.4142135f, 45, 0},
        {1, -1, 0, 1.4142135f, 315, 0}, {-1, 1, 0, 1.4142135f, 135, 0},
        {-1, -1, 0, 1.4142135f, 225, 0}, {1, 0, 1, 1.4142135f, 0, 45},
        {0.5f, 0, -0.8660254f, 1, 0, -60},
        // Rounding puts the point just beyond the distance passed: still the pole.
        {0, 0, 1.0000001f, 1, 90, 90}, {0, 0, -1.0000001f, 1, 90, -90}};
    for (const auto& c : cases) {
        float xm, ym, zm, mlon, mlat;
        SM_MAGLON_MAGLAT(c.x, c.y, c.z, c.r, xm, ym, zm, mlon, mlat);
        EXPECT_NEAR(mlon, c.mlon, 1e-4f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(mlat, c.mlat, 1e-3f) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(zm, c.z);
    }
}

TEST(RotationsSatellite, FrameFromTheTraceFileValues) {
    set_up_time();
    SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    // 4 Earth radii out, Z axis perpendicular to the nadir.
    O.SAT_GEI(1) = 2.4f; O.SAT_GEI(2) = -3.2f; O.SAT_GEI(3) = 0.0f;
    O.SATZ_GEI(1) = 0.0f; O.SATZ_GEI(2) = 0.0f; O.SATZ_GEI(3) = 1.0f;
    RECALC2();
    EXPECT_FLOAT_EQ(O.RSAT, 4.0f);
    const Mat<float, 3, 3>& F = O.SAT_FRAME;
    EXPECT_FLOAT_EQ(F(1, 1), -0.6f);
    EXPECT_FLOAT_EQ(F(2, 1), 0.8f);
    // Column 2 = Z x nadir.
    EXPECT_FLOAT_EQ(F(1, 2), -0.8f);
    EXPECT_FLOAT_EQ(F(2, 2), -0.6f);
    EXPECT_FLOAT_EQ(F(3, 2), 0.0f);
    float g[3], s[3];
    GEIGSM(O.SAT_GEI(1), O.SAT_GEI(2), O.SAT_GEI(3), g[0], g[1], g[2], 1);
    SMGSM(s[0], s[1], s[2], g[0], g[1], g[2], -1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(O.SAT_GSM(i), g[i - 1]);
        EXPECT_EQ(O.SAT_SM(i), s[i - 1]);
    }

    // The satellite itself, and a round trip of an arbitrary frame point.
    float xs = 0, ys = 0, zs = 0, x, y, z;
    SATGSM(xs, ys, zs, x, y, z, 1);
    EXPECT_NEAR(x, O.SAT_GSM(1), 2e-6f);
    EXPECT_NEAR(y, O.SAT_GSM(2), 2e-6f);
    EXPECT_NEAR(z, O.SAT_GSM(3), 2e-6f);
    xs = 0.7f; ys = -1.1f; zs = 0.4f;
    SATGSM(xs, ys, zs, x, y, z, 0);  // J = 0: frame to GSM
    float xb, yb, zb;
    SATGSM(xb, yb, zb, x, y, z, -1);
    EXPECT_NEAR(xb, 0.7f, 2e-6f);
    EXPECT_NEAR(yb, -1.1f, 2e-6f);
    EXPECT_NEAR(zb, 0.4f, 2e-6f);
    // The nadir point at 1 Earth radius is the sub-satellite point on the surface.
    xs = 3.0f; ys = 0; zs = 0;
    SATGSM(xs, ys, zs, x, y, z, 1);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 2e-6f);

    // A Z axis that is not perpendicular to the nadir: no satellite offset on ZS.
    O.SATZ_GEI(1) = 0.6f; O.SATZ_GEI(2) = 0.0f; O.SATZ_GEI(3) = 0.8f;
    RECALC2();
    SATGSM(xb, yb, zb, O.SAT_GSM(1), O.SAT_GSM(2), O.SAT_GSM(3), -1);
    EXPECT_NEAR(xb, 0.0f, 2e-6f);
    EXPECT_NEAR(yb, 0.0f, 2e-6f);
    EXPECT_NEAR(zb, 0.6f * 2.4f, 2e-6f);
}

TEST(RotationsSatellite, MagpPutsTheSatelliteInTheXzPlane) {
    set_up_time();
    SatOrbitBlock& O = SAT_ORBIT_BLOCK;
    const float pts[][3] = {{2.0f, 1.0f, 0.5f}, {-3.0f, -4.0f, 1.0f}, {0.5f, -2.0f, -1.5f}};
    for (const auto& p : pts) {
        place_satellite_gsm(p[0], p[1], p[2]);
        float xp, yp, zp, x, y, z;
        MAG_MAGP(O.SAT_MAG(1), O.SAT_MAG(2), O.SAT_MAG(3), xp, yp, zp, 1);
        EXPECT_NEAR(yp, 0.0f, 1e-5f);
        EXPECT_GT(xp, 0.0f);
        EXPECT_EQ(zp, O.SAT_MAG(3));
        MAG_MAGP(x, y, z, xp, yp, zp, 0);
        EXPECT_NEAR(x, O.SAT_MAG(1), 1e-5f);
        EXPECT_NEAR(y, O.SAT_MAG(2), 1e-5f);
    }
}

TEST(RotationsSatellite, MagpAngleDividesTheLongitudeInSinglePrecision) {
    // At these longitudes a double-precision quotient by 180 gives another single-precision
    // angle, and then another cosine and sine, in the last bit.
    TILT_PI_BLOCK.PI8 = 3.141592653589793;
    for (const float mlon : {9.3f, 37.0f, 100.1f}) {
        SAT_ORBIT_BLOCK.SAT_MLON = mlon;
        const float phi = float(double(mlon / 180.0f) * 3.141592653589793);
        float x = 1.0f, y = 0.0f, z = 0.0f, xp, yp, zp;
        MAG_MAGP(x, y, z, xp, yp, zp, 1);
        EXPECT_EQ(xp, std::cos(phi)) << mlon;
        EXPECT_EQ(yp, -std::sin(phi)) << mlon;
        xp = 1.0f;
        yp = 0.0f;
        MAG_MAGP(x, y, z, xp, yp, zp, 0);
        EXPECT_EQ(x, std::cos(phi)) << mlon;
        EXPECT_EQ(y, std::sin(phi)) << mlon;
    }
}

TEST(RotationsSatellite, PointAlongTheRay) {
    SAT_ORBIT_BLOCK.SAT_GSM(1) = 1.5f;
    SAT_ORBIT_BLOCK.SAT_GSM(2) = -2.0f;
    SAT_ORBIT_BLOCK.SAT_GSM(3) = 0.25f;
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(1) = 0.6;
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(2) = 0.0;
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(3) = -0.8;
    float x, y, z;
    SATGSM2(0.5f, x, y, z);
    EXPECT_FLOAT_EQ(x, 1.8f);
    EXPECT_FLOAT_EQ(y, -2.0f);
    EXPECT_FLOAT_EQ(z, -0.15f);
}

}  // namespace
}  // namespace zyr

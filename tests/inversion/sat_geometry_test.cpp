// Field and ray geometry at the satellite, and the straight-ray path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/field_entry.h"
#include "field/recalc.h"
#include "field/sat_frame.h"
#include "inversion/path_table.h"
#include "inversion/sat_geometry.h"
#include "support/test_support.h"

namespace zyr {
namespace {

// Fills the pi constants of the shared TILT_PI_BLOCK. Most tests call it first, either directly or
// through place_satellite_gei or straight_ray.
void set_constants() {
    auto& pi = TILT_PI_BLOCK;
    pi.PI8 = 3.141592653589793;
    pi.HALF_PI8 = pi.PI8 * 0.5;
    pi.DEG2RAD8 = pi.PI8 / 180.0;
}

// A satellite over the given GEI position with its Z axis, after the per-date set-up.
void place_satellite_gei(float x, float y, float z, float zx, float zy, float zz) {
    set_constants();
    SAT_ORBIT_BLOCK = {};
    SAT_RAY_GEOMETRY = {};
    RUN_FILES_BLOCK.FIELD_MODEL = "Mead";
    // The per-date set-up runs before the GEI position and axis are stored. Both blocks are
    // cleared just above, so nothing is left over from an earlier test.
    RECALC(2003, 80, 6, 0, 0, TILT_PI_BLOCK.PSI8);
    auto& so = SAT_ORBIT_BLOCK;
    so.SAT_GEI(1) = x;
    so.SAT_GEI(2) = y;
    so.SAT_GEI(3) = z;
    so.SATZ_GEI(1) = zx;
    so.SATZ_GEI(2) = zy;
    so.SATZ_GEI(3) = zz;
    // RECALC2 runs only after all six GEI values are in place. Later checks read SAT_GSM and RSAT
    // from SAT_ORBIT_BLOCK after this call.
    RECALC2();
}

// Plain dot product over the 1-based components, used for unit-length checks.
double dot(const Vec<double, 3>& a, const Vec<double, 3>& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

TEST(SatGeometry, FieldAlongAnAxisAndModelGyrofrequency) {
    set_constants();
    RUN_FILES_BLOCK.FIELD_MODEL = "Mead";
    TILT_PI_BLOCK.PSI8 = 0.0;
    // On the GSM X axis without tilt the field points north: only the images' Bz adds.
    SAT_ORBIT_BLOCK.SAT_GSM(1) = 5.0f;
    SAT_ORBIT_BLOCK.SAT_GSM(2) = 0.0f;
    SAT_ORBIT_BLOCK.SAT_GSM(3) = 0.0f;
    GET_FIELD_SATELLITE();
    const auto& rg = SAT_RAY_GEOMETRY;
    EXPECT_EQ(rg.B_UNIT_SAT(3), 1.0);
    EXPECT_EQ(rg.B_GSM_ANGLES(1), 90.0f);
    EXPECT_EQ(rg.B_GSM_ANGLES(2), 90.0f);
    EXPECT_EQ(rg.B_GSM_ANGLES(3), 0.0f);
    // Worked numbers: d1 = (4.309 + 1) * 10 ≈ 53.09. The dipole gives 31100/125 = 248.8 nT, and
    // the image adds 80 * 31100 / 48.09^3 ≈ 22.4 nT. So Bz ≈ 271.2 nT.
    const double d1 = (std::cbrt(80.0) + 1.0) * 10.0;  // the first image, nearly
    const double bz = 31100.0 / 125.0 + 80.0 * 31100.0 / std::pow(d1 - 5.0, 3);
    // At 0.028 kHz per nT, 271.2 nT gives about 7.59 kHz.
    EXPECT_NEAR(RUN_CONTROL_BLOCK.FCE_MODEL_SAT, 0.028 * bz, 1e-3);
    // A general point: a unit vector, angles consistent with it.
    SAT_ORBIT_BLOCK.SAT_GSM(1) = -2.0f;
    SAT_ORBIT_BLOCK.SAT_GSM(2) = 1.5f;
    SAT_ORBIT_BLOCK.SAT_GSM(3) = 2.5f;
    TILT_PI_BLOCK.PSI8 = 0.3;
    GET_FIELD_SATELLITE();
    EXPECT_NEAR(dot(rg.B_UNIT_SAT, rg.B_UNIT_SAT), 1.0, 1e-15);
    // Each GSM angle is a direction angle, so its cosine must equal the matching component of the
    // unit field vector.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(std::cos(rg.B_GSM_ANGLES(k) * M_PI / 180.0), rg.B_UNIT_SAT(k), 1e-6);
}

TEST(SatGeometry, RayDirectionFromAzimuthAndElevation) {
    place_satellite_gei(3.0f, -2.0f, 1.5f, 0.0f, 0.6f, 0.8f);
    auto& rg = SAT_RAY_GEOMETRY;
    // The run's ray: straight down the nadir.
    rg.RAY_AZ = 0.0f;
    rg.RAY_EL = 0.0f;
    RAY_COS_IN_GSM();
    // Azimuth 0 and elevation 0 give the frame's first axis exactly. The expected theta is
    // float(pi/2) widened to double.
    EXPECT_EQ(rg.RAY_DIR_SAT(1), 1.0);
    EXPECT_EQ(rg.RAY_DIR_SAT(2), 0.0);
    EXPECT_EQ(rg.RAY_DIR_SAT(3), 0.0);
    EXPECT_EQ(rg.RAY_SAT_ANGLES(1), 0.0f);
    EXPECT_EQ(rg.RAY_SAT_ANGLES(2), 90.0f);
    EXPECT_EQ(rg.RAY_THETA_PHI(1), 1.5707963705062866);
    const auto& so = SAT_ORBIT_BLOCK;
    EXPECT_NEAR(dot(rg.RAY_DIR_GSM, rg.RAY_DIR_GSM), 1.0, 1e-6);
    // The nadir ray in GSM is -SAT_GSM/RSAT. The 2e-6 tolerance allows for the float position.
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(rg.RAY_DIR_GSM(k), -so.SAT_GSM(k) / so.RSAT, 2e-6) << k;
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(std::cos(rg.RAY_GSM_ANGLES(k) * M_PI / 180.0), rg.RAY_DIR_GSM(k), 1e-6);

    // Elevation -30° gives z = sin(-30°) = -0.5 and x = cos(-30°) = sqrt(0.75) ≈ 0.866.
    rg.RAY_EL = -30.0f;
    RAY_COS_IN_GSM();
    EXPECT_NEAR(rg.RAY_DIR_SAT(3), -0.5, 1e-6);
    EXPECT_NEAR(rg.RAY_DIR_SAT(1), std::sqrt(0.75), 1e-6);
    // Azimuth 90° at zero elevation turns the ray onto the frame's second axis.
    rg.RAY_AZ = 90.0f;
    rg.RAY_EL = 0.0f;
    RAY_COS_IN_GSM();
    EXPECT_NEAR(rg.RAY_DIR_SAT(2), 1.0, 1e-7);
    EXPECT_NEAR(rg.RAY_DIR_SAT(1), 0.0, 1e-7);
    // Straight up the frame's third axis: z^2 would come out a hair negative, taken as 0 -> 1.
    rg.RAY_AZ = 0.0f;
    rg.RAY_EL = 90.0f;
    RAY_COS_IN_GSM();
    EXPECT_NEAR(rg.RAY_DIR_SAT(3), 1.0, 1e-7);
}

TEST(SatGeometry, RayFieldAngleForEachDuctMode) {
    set_constants();
    auto& rg = SAT_RAY_GEOMETRY;
    auto& rc = RUN_CONTROL_BLOCK;
    const double pi = TILT_PI_BLOCK.PI8;
    struct Case {
        int dm;
        double ray[3];
        float angle, deg, ri, ri_deg;
    };
    const double u = 1.0 / std::sqrt(3.0);
    // Duct modes 1 and 2 fix the angle at 0 and pi whatever the ray. With mode 0, the ray {1,0,0}
    // would give about 54.7°. RI is pi/2 minus the angle, so mode 2 yields pi/2 - float(pi), which
    // is about -pi/2.
    const Case cases[] = {
        {1, {1, 0, 0}, 0.0f, 0.0f, float(pi / 2), 90.0f},
        {2, {1, 0, 0}, float(pi), 180.0f, float(pi / 2 - double(float(pi))), -90.0f},
        // A straight ray along the field; the dot product rounds just above 1.
        {0, {u * (1 + 2e-16), u * (1 + 2e-16), u * (1 + 2e-16)}, 0.0f, 0.0f, float(pi / 2), 90.0f},
        {0, {-u, -u, -u}, float(pi), 180.0f, float(pi / 2 - double(float(pi))), -90.0f},
        {0, {u, -u, 0.0}, float(pi / 2), 90.0f, 0.0f, 0.0f},
    };
    // The field lies along the unit diagonal, so the last case (u, -u, 0) has dot product 0: angle
    // 90°, RI 0.
    for (int k = 1; k <= 3; ++k) rg.B_UNIT_SAT(k) = u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dm);
        rc.DUCT_MODE = c.dm;
        for (int k = 1; k <= 3; ++k) rg.RAY_DIR_GSM(k) = c.ray[k - 1];
        CAL_DIPANGLE_SATELLITE();
        EXPECT_NEAR(rc.RAY_B_ANGLE, c.angle, 1e-6f);
        EXPECT_NEAR(rc.RAY_B_ANGLE_DEG, c.deg, 1e-4f);
        EXPECT_NEAR(rc.RI_SAT, c.ri, 1e-6f);
        EXPECT_NEAR(rc.RI_SAT_DEG, c.ri_deg, 1e-4f);
        // The case whose dot product rounds just above 1 must still give 0, not NaN.
        EXPECT_FALSE(std::isnan(rc.RAY_B_ANGLE));
    }
}

TEST(SatGeometry, DuctedRayTurnedIntoAzimuthAndElevationAndBack) {
    // An orthonormal frame: Z axis perpendicular to the nadir.
    place_satellite_gei(0.0f, -4.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    GET_FIELD_SATELLITE();
    auto& rg = SAT_RAY_GEOMETRY;
    for (int dm : {1, 2}) {
        SCOPED_TRACE(dm);
        RUN_CONTROL_BLOCK.DUCT_MODE = dm;
        RAY_IN_SAT();
        EXPECT_GE(rg.RAY_AZ, 0.0f);
        EXPECT_LT(rg.RAY_AZ, 360.0f);
        // In duct modes, RAY_IN_SAT sets the GSM ray to plus or minus the field direction and also
        // fills RAY_AZ and RAY_EL.
        Vec<double, 3> want = rg.RAY_DIR_GSM;
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(want(k), (dm == 1 ? 1.0 : -1.0) * rg.B_UNIT_SAT(k));
        // Converting the azimuth and elevation back must reproduce the ducted direction to 1e-5: a
        // round trip.
        RAY_COS_IN_GSM();
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(rg.RAY_DIR_GSM(k), want(k), 1e-5) << k;
    }
    // No duct: nothing changes.
    RUN_CONTROL_BLOCK.DUCT_MODE = 0;
    // The preset azimuth shows that mode 0 leaves the ray untouched.
    rg.RAY_AZ = 12.0f;
    RAY_IN_SAT();
    EXPECT_EQ(rg.RAY_AZ, 12.0f);
}

TEST(SatGeometry, GyrofrequencyAndAngleAlongTheRay) {
    place_satellite_gei(2.0f, 3.0f, -1.0f, 0.3f, 0.0f, 0.9f);
    GET_FIELD_SATELLITE();
    auto& rg = SAT_RAY_GEOMETRY;
    // With the ray along the field, the angle at the satellite is pi/2.
    for (int k = 1; k <= 3; ++k) rg.RAY_DIR_GSM(k) = rg.B_UNIT_SAT(k);
    float fh, ri;
    FH_DIP(0.0f, 0.0f, 0.0f, fh, ri);  // the satellite itself
    EXPECT_NEAR(fh, RUN_CONTROL_BLOCK.FCE_MODEL_SAT, 1e-3f);
    EXPECT_NEAR(ri, float(M_PI / 2), 1e-3f);
    // FH_DIP2 takes one distance along the ray; at distance 0 it must agree with the satellite's
    // model gyrofrequency.
    FH_DIP2(0.0f, fh, ri);
    EXPECT_NEAR(fh, RUN_CONTROL_BLOCK.FCE_MODEL_SAT, 1e-3f);
    EXPECT_FALSE(std::isnan(ri));
    // Half an Earth radius down the field the gyrofrequency grows.
    FH_DIP2(-0.5f, fh, ri);
    float fh_out;
    // The same distance on the other side gives a different gyrofrequency.
    FH_DIP2(0.5f, fh_out, ri);
    EXPECT_NE(fh, fh_out);
}

TEST(SatGeometry, SunDirectionAtSolsticeAndEquinox) {
    set_constants();
    struct Case {
        int year, day;
        float sz;
    };
    // At the June solstice (day 172) the Sun's GEI z is sin(23.44°) ≈ 0.3978. It is 0 near the
    // March equinox (day 80) and negative in late December.
    const Case cases[] = {{2000, 172, 0.3978f}, {2000, 80, 0.0f}, {2000, 356, -0.3978f}};
    for (const auto& c : cases) {
        float sx, sy, sz;
        SUN_GEI(c.year, c.day, 12, 0, 0, sx, sy, sz);
        EXPECT_NEAR(sx * sx + sy * sy + sz * sz, 1.0f, 1e-6f);
        EXPECT_NEAR(sz, c.sz, 0.01f) << c.day;
    }
}

// The state of a straight-ray trace from a satellite at a GSM point along a direction.
void straight_ray(float x, float y, float z, double dx, double dy, double dz, float rm_max) {
    set_constants();
    RUN_FILES_BLOCK.FIELD_MODEL = "Mead";
    TILT_PI_BLOCK.PSI8 = 0.1;
    SAT_ORBIT_BLOCK.SAT_GSM(1) = x;
    SAT_ORBIT_BLOCK.SAT_GSM(2) = y;
    SAT_ORBIT_BLOCK.SAT_GSM(3) = z;
    // The direction is normalised here, so callers may pass any nonzero vector.
    const double m = std::sqrt(dx * dx + dy * dy + dz * dz);
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(1) = dx / m;
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(2) = dy / m;
    SAT_RAY_GEOMETRY.RAY_DIR_GSM(3) = dz / m;
    // RM_MAX is the range the trace must reach. FCE_SCALE 2 doubles every tabulated gyrofrequency,
    // and IDEBUG 0 writes no listing.
    PROFILE_MODEL_BLOCK.RM_MAX = rm_max;
    RUN_CONTROL_BLOCK.FCE_SCALE = 2.0f;
    RUN_CONTROL_BLOCK.IDEBUG = 0;
    // Cleared so that NFL and the columns come only from this trace.
    RAY_PATH_TABLE = {};
    FHRI_RAY_PATH();
}

TEST(StraightRay, StepsUpToTheFirstPointAtOrBeyondTheLastRange) {
    const auto& p = RAY_PATH_TABLE;
    // A zero range stops at the start point alone.
    straight_ray(3.0f, 0.0f, 1.0f, -1, 0, 0, 0.0f);
    EXPECT_EQ(p.NFL, 1);
    EXPECT_EQ(p.PATH_XGSM(1), 3.0);
    // Steps are 0.005 RE. The first point at or beyond 0.012 is 0.015, so the table holds 0,
    // 0.005, 0.010 and 0.015: four points.
    straight_ray(3.0f, 0.0f, 1.0f, -1, 0, 0, 0.012f);
    ASSERT_EQ(p.NFL, 4);
    const float want[] = {0.0f, 0.005f, 0.010f, 0.015f};
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(p.PATH_DIST(i), want[i - 1], 1e-7f);
    EXPECT_NEAR(p.PATH_XGSM(4), 3.0 - 0.015, 1e-12);
    // The gyrofrequency carries the scale factor.
    Vec<double, 3> x{{3.0, 0.0, 1.0}}, b;
    // The field is recomputed at the start point with the same tilt 0.1 that straight_ray sets.
    CAL_GMMODEL_FIELD(0.1, x, b);
    EXPECT_EQ(p.PATH_FH(1), float(0.028 * std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3)) * 2.0));
    // For the ray (-1,0,0), the cosine of the ray–field angle is -b1/|b|, and RI is pi/2 minus
    // that angle.
    const double c = (-b(1)) / std::sqrt(b(1) * b(1) + b(2) * b(2) + b(3) * b(3));
    EXPECT_NEAR(p.PATH_RI(1), M_PI / 2 - std::acos(c), 1e-6);
}

TEST(StraightRay, RayTowardTheEarthEndsAboveTheSurface) {
    const auto& p = RAY_PATH_TABLE;
    straight_ray(0.0f, 0.0f, 1.0225f, 0, 0, -1, 5.0f);
    ASSERT_EQ(p.NFL, 5);  // 1.0225 ... 1.0025; the next, 0.9975, is inside
    // The last kept point stays on or outside the unit sphere.
    EXPECT_GE(std::fabs(p.PATH_ZGSM(5)), 1.0);
    // A ray along the field: the angle is pi/2 even where the cosine rounds beyond 1.
    straight_ray(0.0f, 0.0f, 3.0f, 0, 0, 1, 0.1f);
    for (int i = 1; i <= p.NFL; ++i) EXPECT_FALSE(std::isnan(p.PATH_RI(i)));
    // A path that never reaches its range stops at the table's end.
    straight_ray(5.0f, 0.0f, 0.0f, 1, 0, 0, 1.0e6f);
    EXPECT_EQ(p.NFL, kMaxPathPoints);
}

TEST(StraightRay, ListingFile) {
    // The working directory moves to a temporary one so that fHRI_RAY.DAT lands there. It is
    // restored before the content checks, so a failed check does not strand later tests.
    const std::string dir = test::make_temp_dir("ray");
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Unlike the other straight-ray tests, the per-date set-up runs first here; this trace also
    // writes the listing, whose columns include MAGLON and MAGLAT.
    RECALC(2003, 80, 6, 0, 0, TILT_PI_BLOCK.PSI8);
    straight_ray(0.0f, 0.0f, 1.0225f, 0, 0, -1, 5.0f);
    // The table is already filled with IDEBUG 0. Rerunning with IDEBUG 1 writes the listing: a
    // header plus five rows.
    RUN_CONTROL_BLOCK.IDEBUG = 1;
    FHRI_RAY_PATH();
    const auto lines = test::read_lines("fHRI_RAY.DAT");
    ASSERT_EQ(chdir(old), 0);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "K,R_RAY(K),GEOCENTRIC_DIS,MAGLON,MAGLAT,fH,BK");
    EXPECT_EQ(lines[1].substr(0, 28), "   1    0.000000    1.022500");
    // Row 5 has distance 4 * 0.005 = 0.02 and geocentric distance 1.0225 - 0.02 = 1.0025.
    EXPECT_EQ(lines[5].substr(0, 28), "   5    0.020000    1.002500");
    EXPECT_EQ(lines[5].size(), 76u);
}

}  // namespace
}  // namespace zyr

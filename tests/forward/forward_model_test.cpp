// The forward model against closed forms: the field against the program's own image-dipole
// entry, field lines of a centred dipole, the group index against a numerical derivative of
// the Appleton-Hartree refractive index, and virtual ranges of exponential profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_run.h"
#include "field/field_entry.h"
#include "forward/forward_model.h"

namespace zyr::sim {
namespace {

double norm(const P3& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

TEST(ForwardField, ImagePositionsAndAgreementWithTheProgramsImageDipole) {
    EXPECT_NEAR(first_image_distance(), 53.0886956763542, 1e-12);
    EXPECT_NEAR(second_image_distance(), 44.341402246805984, 1e-12);
    RUN_FILES_BLOCK.FIELD_MODEL = "Mead";
    const double tilts[] = {0.0, 0.42, -0.31};
    const P3 points[] = {{3.1, -1.2, 1.7}, {-5.0, 2.0, -0.5}, {0.2, 0.1, -1.05}, {40.0, 3.0, 2.0}};
    for (double psi : tilts)
        for (const P3& x : points) {
            Vec<double, 3> X, B;
            for (int i = 0; i < 3; ++i) X(i + 1) = x[i];
            CAL_GMMODEL_FIELD(psi, X, B);
            const P3 b = ImageDipoleField{psi, true}.field(x);
            const P3 bp{B(1), B(2), B(3)};
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], bp[i], 1e-11 * norm(bp)) << psi << " " << i;
        }
}

// Arc length of a dipole line of equatorial distance L from the equator to latitude lat.
double dipole_arc(double L, double lat) {
    const double x = std::sqrt(3.0) * std::sin(lat);
    return L / (2.0 * std::sqrt(3.0)) * (x * std::sqrt(1.0 + x * x) + std::asinh(x));
}

TEST(ForwardFieldLine, CentredDipoleLineIsLCosSquaredAndItsArcLength) {
    struct Case {
        double psi, lat0, L;
        int sense;
    } cases[] = {{0.35, 25.0, 4.0, +1}, {0.35, 25.0, 4.0, -1}, {-0.2, -15.0, 3.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat0 * c.sense);
        const ImageDipoleField field{c.psi, false};
        const double lat0 = c.lat0 * M_PI / 180.0, r0 = c.L * std::cos(lat0) * std::cos(lat0);
        // The start point in SM at longitude 40 degrees, turned into GSM.
        const double xs = r0 * std::cos(lat0) * std::cos(0.7), ys = r0 * std::cos(lat0) * std::sin(0.7),
                     zs = r0 * std::sin(lat0);
        const double cp = std::cos(c.psi), sp = std::sin(c.psi);
        const P3 start{xs * cp + zs * sp, ys, zs * cp - xs * sp};
        const FieldLine line(field, start, c.sense);
        // +B runs toward the northern foot, -B toward the southern one.
        const double foot = (c.sense > 0 ? 1.0 : -1.0) * std::acos(std::sqrt(1.0 / c.L));
        EXPECT_NEAR(line.length(), std::fabs(dipole_arc(c.L, foot) - dipole_arc(c.L, lat0)), 1e-9);
        for (double f : {0.1, 0.4, 0.8, 0.999}) {
            const double s = f * line.length();
            const P3 p = line.position(s);
            const double r = norm(p), zsm = p[0] * sp + p[2] * cp;
            const double lat = std::asin(zsm / r);
            EXPECT_NEAR(r, c.L * std::cos(lat) * std::cos(lat), 1e-10);
            EXPECT_NEAR(s, std::fabs(dipole_arc(c.L, lat) - dipole_arc(c.L, lat0)), 1e-10);
        }
    }
}

TEST(ForwardFieldLine, WeakestFieldOfACentredDipoleLineIsAtItsEquator) {
    const ImageDipoleField field{0.0, false};
    const double lat0 = 18.0 * M_PI / 180.0, L = 4.0, r0 = L * std::cos(lat0) * std::cos(lat0);
    const FieldLine line(field, {r0 * std::cos(lat0), 0.0, r0 * std::sin(lat0)}, -1);
    EXPECT_NEAR(line.weakest_field_distance(), dipole_arc(L, lat0), 1e-7);
}

// Refractive index of the extraordinary wave from the Appleton-Hartree relation, wave normal
// at angle theta to the field.
double x_mode_index(double f, double fn2, double fh, double theta) {
    const double X = fn2 / (f * f), Y = fh / f;
    const double yl = Y * std::cos(theta), yt = Y * std::sin(theta);
    const double n2 = 1.0 - X / (1.0 - yt * yt / (2.0 * (1.0 - X)) -
                                 std::sqrt(std::pow(yt, 4) / (4.0 * (1.0 - X) * (1.0 - X)) + yl * yl));
    return std::sqrt(n2);
}

TEST(ForwardGroupIndex, IsTheFrequencyDerivativeOfTheLongitudinalXModeIndex) {
    struct Case {
        double f, fn2, fh;
    } cases[] = {{100.0, 2000.0, 30.0}, {60.0, 1400.0, 35.0}, {300.0, 500.0, 280.0},
                 {100.0, 6900.0, 30.0}, {50.0, 0.0, 20.0},   {80.0, 4000.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        const double h = 1e-6 * c.f;
        const double numeric = ((c.f + h) * x_mode_index(c.f + h, c.fn2, c.fh, 0.0) -
                                (c.f - h) * x_mode_index(c.f - h, c.fn2, c.fh, 0.0)) / (2.0 * h);
        const double ug = ducted_x_group_index(c.f, c.fn2, c.fh);
        EXPECT_NEAR(ug, numeric, 1e-6 * ug);
        // A nearly longitudinal wave normal changes it only slightly.
        EXPECT_NEAR(x_mode_index(c.f, c.fn2, c.fh, 1e-4), x_mode_index(c.f, c.fn2, c.fh, 0.0), 1e-6);
    }
    EXPECT_TRUE(std::isinf(ducted_x_group_index(100.0, 7000.0, 30.0)));  // at its reflection
    EXPECT_TRUE(std::isinf(ducted_x_group_index(30.0, 10.0, 30.0)));     // not above fH
}

TEST(ForwardVirtualRange, ExponentialProfilesMatchTheirClosedForms) {
    // fN = F0·exp(s/H): without a field R' = H·acosh(f/F0); with a uniform field
    // R' = (H/2)·[2·atanh(√(1 - a)) + (fH/(f - fH))·√(1 - a)], a = F0²/(f(f - fH)).
    const double F0 = 40.0, H = 0.8;
    for (double fh : {0.0, 25.0}) {
        Medium m{exponential_profile(F0, H), [fh](double) { return fh; }, 50.0, {}};
        const double fx0 = x_cutoff(F0 * F0, fh);
        for (double ratio : {1.02, 1.05, 1.7, 4.0, 9.5}) {
            const double f = fx0 * ratio;
            SCOPED_TRACE(f);
            const double a = F0 * F0 / (f * (f - fh));
            const double exact = 0.5 * H * (2.0 * std::atanh(std::sqrt(1.0 - a)) + fh / (f - fh) * std::sqrt(1.0 - a));
            if (fh == 0.0) {
                EXPECT_NEAR(exact, H * std::acosh(f / F0), 1e-13);
            }
            double err = 0.0;
            const double r = virtual_range(m, f, &err);
            EXPECT_NEAR(r, exact, 1e-10 * exact);
            EXPECT_LT(err, 1e-10 * exact);
            const double sr = reflection_distance(m, f);
            EXPECT_NEAR(x_cutoff(m.fn2(sr), fh), f, 1e-12 * f);
        }
        EXPECT_EQ(virtual_range(m, fx0 * 0.999), 0.0);  // below the cut-off at the satellite
    }
}

TEST(ForwardVirtualRange, KnotsSplitTheIntegralWithoutChangingIt) {
    const Medium plain{exponential_profile(40.0, 0.8), [](double) { return 25.0; }, 50.0, {}};
    Medium split = plain;
    split.knots = {0.3, 0.9, 40.0};
    for (double f : {70.0, 150.0}) EXPECT_NEAR(virtual_range(split, f), virtual_range(plain, f), 1e-11);
}

TEST(ForwardSatellite, StandsWhereTheObservationPutsIt) {
    for (double lat : {22.0, -17.5}) {
        Observation obs;
        obs.r = 3.4;
        obs.mlat_deg = lat;
        const Satellite sat = place_satellite(obs);
        EXPECT_EQ(sat.header.size(), 23u);
        EXPECT_EQ(sat.day_of_year, 74);
        EXPECT_EQ(sat.north, lat > 0);
        EXPECT_NEAR(norm(sat.gsm), 3.4, 1e-5);
        // Magnetic latitude from the SM z of the GSM position.
        const double zsm = sat.gsm[0] * std::sin(sat.psi) + sat.gsm[2] * std::cos(sat.psi);
        EXPECT_NEAR(std::asin(zsm / norm(sat.gsm)) * 180.0 / M_PI, lat, 1e-3);
    }
}

}  // namespace
}  // namespace zyr::sim

// The image-dipole model: field against three plain point dipoles, analytic gradient.
#include <gtest/gtest.h>

#include <cmath>

#include "field/image_dipole.h"

namespace zyr {
namespace {

// Field of a point dipole of moment m (nT RE^3, GSM) at c, evaluated at x.
void point_dipole(const double m[3], const double c[3], const double x[3], double b[3]) {
    // Accumulates into b rather than overwriting it, so the caller must zero b first; the field is
    // (3(m·r)r − m r²)/r⁵ with r taken from the dipole's centre c.
    const double r[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
    const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double rr = std::sqrt(r2);
    const double mr = m[0] * r[0] + m[1] * r[1] + m[2] * r[2];
    for (int i = 0; i < 3; ++i) b[i] += (3.0 * mr * r[i] - m[i] * r2) / (r2 * r2 * rr);
}

// Earth along -Z of SM, image 1 along -Z of GSM scaled by cos, image 2 along +X scaled by sin.
void three_dipoles(double psi, const double x[3], double b[3]) {
    b[0] = b[1] = b[2] = 0.0;
    const double c = std::cos(psi), s = std::sin(psi), m0 = 31100.0;
    // The Earth's moment of 31100 tilted by psi in the XZ plane; image 1 sits at IMAGE_D1 on +X
    // with 80 times the moment scaled by cos, and image 2 sits at IMAGE_D2 with 25 times scaled by
    // sin.
    const double earth[3] = {-m0 * s, 0.0, -m0 * c}, o[3] = {0, 0, 0};
    const double im1[3] = {0.0, 0.0, -80.0 * m0 * c}, p1[3] = {IMAGE_D1, 0, 0};
    const double im2[3] = {25.0 * m0 * s, 0.0, 0.0}, p2[3] = {IMAGE_D2, 0, 0};
    point_dipole(earth, o, x, b);
    point_dipole(im1, p1, x, b);
    point_dipole(im2, p2, x, b);
}

const double kTilts[] = {0.0, 0.3, -0.55, 0.61};
// Points run from the surface at r = 1 out to 52 Earth radii, which is near the image positions at
// about 44.3 and 53.1.
const double kPoints[][3] = {{0.0, 0.0, 1.0},   {1.2, -0.4, 0.7},  {-3.0, 2.0, -1.5},
                             {7.5, 0.1, 2.0},   {-20.0, 5.0, 8.0}, {40.0, -3.0, 1.0},
                             {52.0, 1.0, -0.5}, {0.3, 0.2, -1.1}};

TEST(ImageDipole, ImagePositions) {
    EXPECT_NEAR(IMAGE_D1, 53.0886956763542, 1e-12);
    EXPECT_NEAR(IMAGE_D2, 44.341402246805984, 1e-12);
}

TEST(ImageDipole, FieldIsThePlainSumOfThreePointDipoles) {
    for (double psi : kTilts)
        for (const auto& p : kPoints) {
            Vec<double, 3> X{{p[0], p[1], p[2]}}, B;
            Mat<double, 3, 3> DB;
            image_dipole_model(psi, X, B, DB);
            double ref[3];
            three_dipoles(psi, p, ref);
            const double mag = std::sqrt(ref[0] * ref[0] + ref[1] * ref[1] + ref[2] * ref[2]);
            // The tolerance is relative to |B|, so points near the surface and points far out are
            // held to the same precision.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(B(i + 1), ref[i], 1e-12 * mag) << psi << " " << i;
        }
}

TEST(ImageDipole, AnalyticGradientMatchesCentralDifferences) {
    for (double psi : kTilts)
        for (const auto& p : kPoints) {
            Vec<double, 3> X{{p[0], p[1], p[2]}}, B;
            Mat<double, 3, 3> DB;
            image_dipole_model(psi, X, B, DB);
            const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // For r of 1 or more the step is 1e-5; inside, it shrinks with r.
            const double h = 1e-5 * std::min(r, 1.0);
            double norm = 0.0;
            // Tolerances are scaled by the largest gradient entry, because single entries can be
            // near zero.
            for (int k = 0; k < 9; ++k) norm = std::max(norm, std::fabs(DB.a[k]));
            for (int j = 1; j <= 3; ++j) {
                Vec<double, 3> XP = X, XM = X, BP, BM;
                XP(j) += h;
                XM(j) -= h;
                image_dipole_field(psi, XP, BP);
                image_dipole_field(psi, XM, BM);
                for (int i = 1; i <= 3; ++i)
                    EXPECT_NEAR(DB(i, j), (BP(i) - BM(i)) / (2 * h), 1e-6 * norm)
                        << "psi " << psi << " at " << p[0] << "," << p[1] << "," << p[2] << " (" << i
                        << "," << j << ")";
            }
            // Curl- and divergence-free away from the sources.
            EXPECT_NEAR(DB(1, 1) + DB(2, 2) + DB(3, 3), 0.0, 1e-12 * norm);
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j < i; ++j) EXPECT_NEAR(DB(i, j), DB(j, i), 1e-12 * norm);
        }
}

TEST(ImageDipole, UntiltedFieldIsMirrorSymmetricAboutTheEquator) {
    for (const auto& p : kPoints) {
        Vec<double, 3> X{{p[0], p[1], p[2]}}, XM{{p[0], p[1], -p[2]}}, B, BM;
        image_dipole_field(0.0, X, B);
        image_dipole_field(0.0, XM, BM);
        // At zero tilt image 2 has no moment and the other two lie on the Z-axis or the equator,
        // so mirroring z flips Bx and By and keeps Bz.
        EXPECT_DOUBLE_EQ(BM(1), -B(1));
        EXPECT_DOUBLE_EQ(BM(2), -B(2));
        EXPECT_DOUBLE_EQ(BM(3), B(3));
    }
    // Above the pole the Earth's dipole gives -62200 nT; the first image adds a few nT.
    Vec<double, 3> X{{0.0, 0.0, 1.0}}, B;
    image_dipole_field(0.0, X, B);
    // At (0,0,1), m = (0,0,−31100) gives m·r = −31100 and Bz = 3(−31100) + 31100 = −62200; image
    // 1, about 53 radii away, adds roughly +17 nT and a Bx below 1 nT.
    EXPECT_NEAR(B(3), -62200.0, 20.0);
    EXPECT_NE(B(3), -62200.0);
    EXPECT_NEAR(B(1), 0.0, 2.0);
}

TEST(ImageDipole, RotationHelpers) {
    const double c = std::cos(0.4), s = std::sin(0.4);
    Vec<double, 3> a{{0.3, -1.2, 2.5}}, b, back;
    // Passing −s undoes the rotation made with s, so the round trip must return a.
    SMTOGSM(a, b, c, -s);
    SMTOGSM(b, back, c, s);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), a(i), 1e-15);
    // The tensor rotation agrees with the vector rotation: R (u v^T) R^T = (R u)(R v)^T.
    Vec<double, 3> u{{1.0, 2.0, -0.5}}, v{{-0.7, 0.4, 3.0}}, ru, rv;
    Mat<double, 3, 3> m, rm;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = u(i) * v(j);
    // SMTOGSM1 rotates a matrix; on the outer product u vᵀ it must equal the outer product of the
    // rotated vectors.
    SMTOGSM1(m, rm, c, s);
    SMTOGSM(u, ru, c, s);
    SMTOGSM(v, rv, c, s);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(rm(i, j), ru(i) * rv(j), 1e-14);
}

}  // namespace
}  // namespace zyr

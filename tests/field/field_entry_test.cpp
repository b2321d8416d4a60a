// The field entry: model keywords, the numerical gradient, and the field-only entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/blocks_run.h"
#include "field/external_models.h"
#include "field/field_entry.h"
#include "field/igrf.h"
#include "field/image_dipole.h"
#include "field/recalc.h"

namespace zyr {
namespace {

// Copies exactly four bytes and drops the literal's closing NUL, so no blank-filling happens and a
// NUL inside the four bytes stays a NUL.
FText<4> keyword(const char (&bytes)[5]) {
    FText<4> k;
    std::memcpy(k.c, bytes, 4);
    return k;
}

// Fixes the tilt from a set date, the model keyword, parameters 1 to 6 with 7 to 10 zeroed, and Kp
// 0.3; later tests read these back from the shared blocks.
void set_up(const char (&model)[5]) {
    double psi;
    RECALC(2001, 120, 10, 0, 0, psi);
    TILT_PI_BLOCK.PSI8 = psi;
    RUN_FILES_BLOCK.FIELD_MODEL = keyword(model);
    RunControlBlock& R = RUN_CONTROL_BLOCK;
    const float params[6] = {2.0f, -20.0f, 1.5f, -3.0f, 4.0f, 6.0f};
    for (int i = 1; i <= 10; ++i) R.MODEL_PARAMS(i) = i <= 6 ? params[i - 1] : 0.0f;
    R.KP_INDEX = 0.3f;
}

// Only the three names followed by one trailing blank choose a model; a trailing NUL, a leading
// blank, lower case, a split name, an all-blank or all-NUL keyword, "Mead" and "IGRF" all give no
// external model.
TEST(FieldEntryKeywords, ExternalModelChoice) {
    struct Case { char bytes[5]; ExternalModel model; } cases[] = {
        {"T96 ", &T96_01}, {"T01 ", &T01_01}, {"T89 ", &T89C},
        {"T96\0", nullptr},  // a NUL is no blank
        {" T96", nullptr},   {"t96 ", nullptr}, {"T 96", nullptr}, {"T9  ", nullptr},
        {"\0\0\0\0", nullptr}, {"    ", nullptr}, {"Mead", nullptr}, {"IGRF", nullptr}};
    for (const auto& c : cases) {
        FText<4> k;
        std::memcpy(k.c, c.bytes, 4);
        EXPECT_EQ(external_model_for(k), c.model) << "'" << std::string(c.bytes, 4) << "'";
    }
    FText<4> k;
    // Assigning the three-character string pads the fourth byte with a blank, so it matches "T96 "
    // where the memcpy of "T96\0" did not.
    k = "T96";  // assignment blank-fills
    EXPECT_EQ(external_model_for(k), &T96_01);
}

// MAGFD is IGRF plus the chosen external field, whatever that model returns.
TEST(FieldEntryKeywords, MagfdAddsIgrfToTheChosenModel) {
    set_up("    ");
    const Vec<float, 10>& P = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    const float pts[][3] = {{3.0f, 1.0f, -2.0f}, {-6.0f, 0.5f, 1.0f}, {1.1f, -0.2f, 0.3f}};
    // The last three keywords choose no external model, so ex, ey and ez stay zero and MAGFD must
    // return the IGRF field alone.
    for (const char* m : {"T96 ", "T01 ", "T89 ", "    ", "T96\0", "Mead"}) {
        FText<4> k;
        std::memcpy(k.c, m, 4);
        for (const auto& p : pts) {
            float bx, by, bz, hx, hy, hz, ex = 0, ey = 0, ez = 0;
            MAGFD(p[0], p[1], p[2], P, 0.2f, 0.3f, k, bx, by, bz);
            IGRF_GSM(p[0], p[1], p[2], hx, hy, hz);
            if (ExternalModel f = external_model_for(k)) f(1, P, 0.2f, p[0], p[1], p[2], ex, ey, ez);
            // Exact equality holds only if MAGFD sums the same single-precision terms as this
            // reference.
            EXPECT_EQ(bx, hx + ex) << m;
            EXPECT_EQ(by, hy + ey) << m;
            EXPECT_EQ(bz, hz + ez) << m;
        }
    }
}

TEST(FieldEntryKeywords, KpBinOfT89) {
    // The bin is Kp rounded to the nearest whole number plus one, held to 1..7: 2.5 rounds to 3
    // and gives bin 4, 6.49 gives 7, and 9.0 is held at 7; NaN lands on bin 1.
    struct Case { float kp; int bin; } cases[] = {
        {0.0f, 1}, {0.3f, 1}, {0.5f, 2}, {1.49f, 2}, {2.5f, 4}, {6.49f, 7},
        // Outside the table's columns: held to the nearest column.
        {6.5f, 7}, {9.0f, 7}, {-0.5f, 1}, {-4.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    set_up("T89 ");
    const Vec<float, 10>& P = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    for (const auto& c : cases) {
        float bx, by, bz;
        MAGFD(2.0f, 0.0f, 1.0f, P, 0.0f, c.kp, keyword("T89 "), bx, by, bz);
        EXPECT_EQ(magfd_kp_bin(), c.bin) << c.kp;
        // Other keywords leave the bin alone.
        MAGFD(2.0f, 0.0f, 1.0f, P, 0.0f, 3.0f, keyword("T96 "), bx, by, bz);
        EXPECT_EQ(magfd_kp_bin(), c.bin) << c.kp;
    }
}

// With the exact keyword "Mead", CAL_GMMODEL gives the image-dipole field and gradient bit for
// bit; any other spelling leaves only IGRF at the single-precision point.
TEST(FieldEntryKeywords, MeadOnlyAsExactlyFourCharacters) {
    const double psi = 0.35;
    Vec<double, 3> X{{2.0, -1.0, 0.5}}, B, BI;
    Mat<double, 3, 3> DB, DBI;
    set_up("Mead");
    CAL_GMMODEL(psi, X, B, DB);
    image_dipole_model(psi, X, BI, DBI);
    EXPECT_EQ(std::memcmp(&B, &BI, sizeof B), 0);
    EXPECT_EQ(std::memcmp(&DB, &DBI, sizeof DB), 0);
    for (const char* other : {"MEAD", "mead", "Mea ", "Mea\0", " Mea"}) {
        FText<4> k;
        std::memcpy(k.c, other, 4);
        RUN_FILES_BLOCK.FIELD_MODEL = k;
        CAL_GMMODEL(psi, X, B, DB);
        float hx, hy, hz;
        IGRF_GSM(2.0f, -1.0f, 0.5f, hx, hy, hz);
        EXPECT_EQ(B(1), double(hx)) << other;
        EXPECT_EQ(B(2), double(hy)) << other;
        EXPECT_EQ(B(3), double(hz)) << other;
    }
}

TEST(FieldEntryGradient, SinglePrecisionPathIgnoresDigitsBeyondSinglePrecision) {
    set_up("T96 ");
    // Offsets of 1e-12 are far below the float spacing near 3 (about 2.4e-7), so both points round
    // to the same floats and the outputs must match byte for byte.
    Vec<double, 3> X{{3.0, -2.0, 1.0}}, X2{{3.0 + 1e-12, -2.0 - 1e-12, 1.0 + 1e-13}}, B, B2;
    Mat<double, 3, 3> DB, DB2;
    CAL_GMMODEL(0.2, X, B, DB);
    CAL_GMMODEL(0.2 + 1e-12, X2, B2, DB2);
    EXPECT_EQ(std::memcmp(&B, &B2, sizeof B), 0);
    EXPECT_EQ(std::memcmp(&DB, &DB2, sizeof DB), 0);
    float bx, by, bz;
    MAGFD(3.0f, -2.0f, 1.0f, RUN_CONTROL_BLOCK.MODEL_PARAMS, 0.2f, 0.3f, RUN_FILES_BLOCK.FIELD_MODEL, bx, by,
          bz);
    // Components 1 and 3 of the double-precision entry equal MAGFD's single-precision field
    // widened to double.
    EXPECT_EQ(B(1), double(bx));
    EXPECT_EQ(B(3), double(bz));
}

// Reference derivative: Richardson-extrapolated central differences of MAGFD, taken on the
// side away from the Earth's centre where the point is close to the surface.
TEST(FieldEntryGradient, FivePointStencilAgainstCentralDifferences) {
    // A blank keyword leaves MAGFD as pure IGRF. The first two points lie 0.0005 Earth radii above
    // the surface.
    set_up("    ");
    const Vec<float, 10>& P = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    const FText<4>& K = RUN_FILES_BLOCK.FIELD_MODEL;
    const float pts[][3] = {{-1.0005f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0005f}, {0.5f, -0.6f, 0.4f},
                            {3.0f, 1.0f, -2.0f},    {-6.0f, 4.0f, 1.5f},   {1.3f, 0.2f, -0.9f},
                            {0.0f, 1.5f, 0.0f},     {12.0f, -7.0f, 3.0f}};
    double worst = 0.0;
    for (const auto& p : pts) {
        Mat<double, 3, 3> DB;
        DMAGFD(p[0], p[1], p[2], P, 0.2f, 0.3f, K, DB);
        float bx, by, bz;
        MAGFD(p[0], p[1], p[2], P, 0.2f, 0.3f, K, bx, by, bz);
        const double bmag = std::sqrt(double(bx) * bx + double(by) * by + double(bz) * bz);
        for (int j = 1; j <= 3; ++j) {
            auto central = [&](float h, double d[3]) {
                float a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
                a[j - 1] += h;
                b[j - 1] -= h;
                float pa[3], pb[3];
                MAGFD(a[0], a[1], a[2], P, 0.2f, 0.3f, K, pa[0], pa[1], pa[2]);
                MAGFD(b[0], b[1], b[2], P, 0.2f, 0.3f, K, pb[0], pb[1], pb[2]);
                // Divides by the step actually taken between the two float positions rather than
                // 2h, because rounding the shifted coordinates to float changes the step.
                for (int i = 0; i < 3; ++i) d[i] = (double(pa[i]) - pb[i]) / (double(a[j - 1]) - b[j - 1]);
            };
            double d1[3], d2[3];
            central(0.004f, d1);
            central(0.002f, d2);
            for (int i = 1; i <= 3; ++i) {
                // A central difference has an error proportional to h squared; (4 d(h/2) - d(h)) /
                // 3 cancels that term, using steps 0.004 and 0.002.
                const double ref = (4.0 * d2[i - 1] - d1[i - 1]) / 3.0;
                // Single-precision samples (rounding of a few parts in 1e6 of |B| through the
                // synthesis and two rotations) amplified by the stencil's gain
                // 128/(12 x 0.001) ~ 1e4 give up to about 1e-2 |B| per Earth radius; a wrong
                // stencil or step is off by the size of the gradient itself (~3 |B|/r).
                EXPECT_NEAR(DB(i, j), ref, 1e-2 * bmag) << p[0] << "," << p[1] << "," << p[2] << " (" << i << "," << j << ")";
                // Largest error relative to |B| over all points and entries, recorded in the test
                // output for inspection only.
                worst = std::max(worst, std::fabs(DB(i, j) - ref) / bmag);
            }
        }
    }
    RecordProperty("worst_relative", std::to_string(worst));
}

// The field-only entry must give exactly the B of the full entry, for every kind of keyword.
TEST(FieldEntryFieldOnly, BitIdenticalToTheFullEntry) {
    // Parameters are set without set_up; Kp is set again to 2.0 inside the keyword loop.
    const float params[6] = {2.0f, -20.0f, 1.5f, -3.0f, 4.0f, 6.0f};
    for (int i = 1; i <= 6; ++i) RUN_CONTROL_BLOCK.MODEL_PARAMS(i) = params[i - 1];
    // A fixed seed keeps the 300 points per keyword the same on every run.
    std::mt19937 rng(12345);
    // Directions come from the unit cube, radii from 0.95 to 15 Earth radii and tilts within ±0.6
    // rad.
    std::uniform_real_distribution<double> u(-1.0, 1.0), rr(0.95, 15.0), tilt(-0.6, 0.6);
    for (const char* m : {"T96 ", "T01 ", "T89 ", "Mead", "    ", "\0\0\0\0", "T96\0"}) {
        double psi;
        // Fixes the date for the rotations; the returned tilt is not used, since each point draws
        // its own.
        RECALC(1999, 300, 4, 0, 0, psi);
        std::memcpy(RUN_FILES_BLOCK.FIELD_MODEL.c, m, 4);
        RUN_CONTROL_BLOCK.KP_INDEX = 2.0f;
        for (int n = 0; n < 300; ++n) {
            double d[3] = {u(rng), u(rng), u(rng)};
            // The small addition keeps the division finite if all three draws are zero.
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-9;
            const double r = rr(rng);
            Vec<double, 3> X{{d[0] / len * r, d[1] / len * r, d[2] / len * r}}, B, BF;
            Mat<double, 3, 3> DB;
            const double ps = tilt(rng);
            CAL_GMMODEL(ps, X, B, DB);
            CAL_GMMODEL_FIELD(ps, X, BF);
            ASSERT_EQ(std::memcmp(&B, &BF, sizeof B), 0) << "'" << std::string(m, 4) << "' point " << n;
            // Gradients are compared on every tenth point only, and never for "Mead", whose
            // gradient comes from the image-dipole model rather than DMAGFD.
            if (n % 10 != 0 || std::memcmp(m, "Mead", 4) == 0) continue;
            // The gradient is the one DMAGFD gives at the single-precision point.
            Mat<double, 3, 3> DBD;
            // Rounding the point and tilt to float reproduces the inputs the full entry passes on,
            // so the two gradients must be bitwise equal.
            DMAGFD(float(X(1)), float(X(2)), float(X(3)), RUN_CONTROL_BLOCK.MODEL_PARAMS, float(ps),
                   RUN_CONTROL_BLOCK.KP_INDEX, RUN_FILES_BLOCK.FIELD_MODEL, DBD);
            ASSERT_EQ(std::memcmp(&DB, &DBD, sizeof DB), 0) << "'" << std::string(m, 4) << "' point " << n;
        }
    }
}

}  // namespace
}  // namespace zyr

/*
 * Checks GET_FN_R, whose distance follows R = RM + t sum A(i) T*_{i-1}(t) with t =
 * ln(f/FEND)/ln(FSTART/FEND), which is 0 at the band's top and 1 at its bottom. Outside the band
 * the result is zero. Further tests check the valley density law and the round trip of the
 * accepted model through EFFECT_PARAMETERS. All tests share global blocks, so each one sets what
 * it reads and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/profile_model.h"

namespace zyr {
namespace {

// Vec is indexed from 1, and coefficients not given stay 0.
Vec<float, 10> coeffs(std::initializer_list<float> v) {
    Vec<float, 10> a{};
    int i = 1;
    for (float x : v) a(i++) = x;
    return a;
}

// r starts at -1, so a call that leaves it unset shows up as a wrong value.
float fn_r(int n, float fs, float fm, float rm, const Vec<float, 10>& a, float f) {
    float r = -1.0f;
    GET_FN_R(n, fs, fm, rm, a, f, r);
    return r;
}

// Shifted Chebyshev polynomial by its trigonometric definition, independent of the recurrence.
double tstar(int n, double t) { return std::cos(n * std::acos(2.0 * t - 1.0)); }

TEST(ProfileModel, ExponentialProfileIsOneCoefficient) {
    // fN = FSTART exp(s/H): s = H ln(fN/FSTART), so RM = H ln(FEND/FSTART) and A(1) = -RM.
    const float H = 0.35f, fs = 40.0f, fm = 180.0f;
    // With H = 0.35, fs = 40 and fm = 180, rm = 0.35 ln 4.5 ≈ 0.526. A single coefficient -rm
    // makes R = rm(1 - t) = H ln(f/fs), for example 0.35 ln 1.5 ≈ 0.142 at 60 kHz.
    const float rm = H * std::log(fm / fs);
    const Vec<float, 10> a = coeffs({-rm});
    for (float f : {40.0f, 41.5f, 60.0f, 99.9f, 150.0f, 179.0f, 180.0f}) {
        EXPECT_NEAR(fn_r(1, fs, fm, rm, a, f), H * std::log(f / fs), 2e-6f) << f;
    }
    EXPECT_FLOAT_EQ(fn_r(1, fs, fm, rm, a, fs), 0.0f);
}

TEST(ProfileModel, SeriesMatchesChebyshevDefinitionAndEnds) {
    const float fs = 55.0f, fm = 310.0f, rm = 0.9f;
    const Vec<float, 10> a = coeffs({-0.5f, 0.1f, -0.03f, 0.02f, 0.011f, -0.007f, 0.004f, 0.002f, -0.001f, 0.0005f});
    for (int n : {1, 2, 3, 5, 10}) {
        double sum_a = 0.0;
        for (int i = 1; i <= n; ++i) sum_a += a(i);
        // Ends: RM at FEND whatever the coefficients, RM + sum A at FSTART.
        EXPECT_EQ(fn_r(n, fs, fm, rm, a, fm), rm);
        // At FSTART t = 1, and every T* equals 1 there.
        EXPECT_NEAR(fn_r(n, fs, fm, rm, a, fs), rm + sum_a, 2e-6);
        for (float f : {60.0f, 100.0f, 200.0f, 300.0f}) {
            // The reference is computed in double, so it carries less rounding than the float
            // code.
            const double t = std::log(double(f) / fm) / std::log(double(fs) / fm);
            double s = 0.0;
            for (int i = 1; i <= n; ++i) s += a(i) * tstar(i - 1, t);
            EXPECT_NEAR(fn_r(n, fs, fm, rm, a, f), rm + t * s, 3e-6) << n << " " << f;
        }
    }
}

TEST(ProfileModel, OutsideBandAndDegenerateCounts) {
    const float fs = 55.0f, fm = 310.0f, rm = 0.9f;
    const Vec<float, 10> a = coeffs({-0.5f, 0.1f});
    // One float outside either end of the band gives 0, not an extrapolated value.
    EXPECT_EQ(fn_r(2, fs, fm, rm, a, std::nextafter(fs, 0.0f)), 0.0f);
    EXPECT_EQ(fn_r(2, fs, fm, rm, a, std::nextafter(fm, 1e9f)), 0.0f);
    // A reversed band has no inside.
    for (float f : {10.0f, 55.0f, 100.0f, 310.0f, 400.0f}) EXPECT_EQ(fn_r(2, fm, fs, rm, a, f), 0.0f);
    // No coefficients: RM everywhere in the band. One: linear in t.
    EXPECT_EQ(fn_r(0, fs, fm, rm, a, 100.0f), rm);
    // A negative count behaves like zero.
    EXPECT_EQ(fn_r(-3, fs, fm, rm, a, 100.0f), rm);
    const float t = std::log(100.0f / fm) / std::log(fs / fm);
    // Only T*_0 = 1 enters, so R = RM + t A(1).
    EXPECT_FLOAT_EQ(fn_r(1, fs, fm, rm, a, 100.0f), rm + t * a(1));
    // profile_series extrapolates where GET_FN_R stops.
    EXPECT_NE(profile_series(2, fs, fm, rm, a, 400.0f), 0.0f);
}

TEST(ProfileModel, ValleyLaw) {
    struct Case { float r, ne; };
    const float P = 2.0f, nee = 120.0f, neb = 20.0f, W = 0.5f, s0 = 0.8f;
    // The cases fit ne = neb + (nee - neb)((r - s0)/W)^P. At 1.05 the ratio 0.5 squared gives 20 +
    // 25 = 45; at 1.8 the ratio 2 gives 20 + 400 = 420.
    const Case cases[] = {
        {0.8f, 20.0f},                  // bottom
        {0.3f, 120.0f}, {1.3f, 120.0f},  // both edges
        {1.05f, 45.0f},                 // half-way: a quarter of the rise
        {1.8f, 420.0f},                 // beyond the edge the law goes on
    };
    for (const Case& c : cases) {
        float ne = 0, fn = 0;
        GET_VALLEY_FN_R(P, nee, W, neb, s0, ne, fn, c.r);
        EXPECT_NEAR(ne, c.ne, 1e-4f * c.ne) << c.r;
        EXPECT_FLOAT_EQ(fn, std::sqrt(ne / 0.01238f));
    }
    float ne = 0, fn = 0;
    // With equal edge and bottom densities the law is flat at any distance.
    GET_VALLEY_FN_R(P, 50.0f, W, 50.0f, s0, ne, fn, 7.0f);
    EXPECT_EQ(ne, 50.0f);
}

TEST(ProfileModel, AcceptedCopyRoundTrip) {
    PROFILE_MODEL_BLOCK = {};
    EFFECT_PARAMETERS = {};
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.NCOEF = 3;
    p.FSTART = 50.0f; p.FEND = 200.0f; p.FSTART2 = 2500.0f; p.FXSTART = 60.0f; p.FXEND = 210.0f;
    p.FZSTART = 40.0f; p.FZEND = 190.0f; p.RS = 0.1f; p.RM = 0.7f;
    for (int i = 1; i <= 10; ++i) p.A(i) = float(i);
    EFFECT_PARAMETERS.A_EFF(4) = -4.0f;
    RUN_CONTROL_BLOCK.FHSTART = 11.0f; RUN_CONTROL_BLOCK.FHEND = 12.0f;
    RUN_CONTROL_BLOCK.RISTART = 1.0f; RUN_CONTROL_BLOCK.RIEND = 1.5f;
    // The model and the run's fH and angle ends are copied into EFFECT_PARAMETERS. A_EFF(4) keeps
    // -4, so only the first NCOEF coefficients are written.
    SET_EFFECT_PARAMETERS();
    const EffectParameters& e = EFFECT_PARAMETERS;
    EXPECT_EQ(e.NCOEF_EFF, 3);
    EXPECT_EQ(e.A_EFF(3), 3.0f);
    EXPECT_EQ(e.A_EFF(4), -4.0f);  // beyond NCOEF: kept
    EXPECT_EQ(e.RM_EFF, 0.7f);
    EXPECT_EQ(e.FZEND_EFF, 190.0f);
    EXPECT_EQ(e.RIEND_EFF, 1.5f);

    // The model and FHSTART are wiped so that the read-back has to supply them.
    ProfileModelBlock saved = p;
    p = {};
    RUN_CONTROL_BLOCK.FHSTART = 0.0f;
    GET_EFFECT_PARAMETERS();
    EXPECT_EQ(p.FXEND, saved.FXEND);
    EXPECT_EQ(p.RS, saved.RS);
    EXPECT_EQ(p.A(2), 2.0f);
    // A(4) comes back 0, neither the model's 4 nor A_EFF's -4, so only NCOEF_EFF coefficients are
    // restored.
    EXPECT_EQ(p.A(4), 0.0f);
    EXPECT_EQ(RUN_CONTROL_BLOCK.FHSTART, 11.0f);
    // The blocks are global. Clearing them keeps later tests from seeing these values.
    PROFILE_MODEL_BLOCK = {};
    EFFECT_PARAMETERS = {};
    RUN_CONTROL_BLOCK = {};
}

}  // namespace
}  // namespace zyr

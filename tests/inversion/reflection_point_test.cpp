#include <gtest/gtest.h>

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/kernels.h"
#include "inversion/reflection_point.h"
#include "support/block_setup.h"

namespace zyr {
namespace {

constexpr float kAlongField = 1.5707964f;
constexpr double kH = 0.5;  // scale length of the accepted exponential profile, RE

// Gyrofrequency falling linearly along a ducted path: fH(s) = 100 - 20 s kHz.
double fh_at(double s) { return 100.0 - 20.0 * s; }

// A ducted path of 501 points 0.01 RE apart and an accepted exponential profile
// fN = 50 exp(s/H) on [50, 300] kHz.
void set_path_and_profile() {
    RAY_PATH_TABLE = {};
    RUN_CONTROL_BLOCK = {};
    EFFECT_PARAMETERS = {};
    PROFILE_MODEL_BLOCK = {};
    test::fill_ducted_path(501, 0.01f, [](float s) { return float(fh_at(s)); });
    RUN_CONTROL_BLOCK.DUCT_MODE = 1;
    RUN_CONTROL_BLOCK.PROCESS_MODE = 5;
    RUN_CONTROL_BLOCK.FHSTART = 100.0f;
    RUN_CONTROL_BLOCK.RISTART = kAlongField;
    EffectParameters& e = EFFECT_PARAMETERS;
    e.NCOEF_EFF = 1;
    e.FSTART_EFF = 50.0f;
    e.FEND_EFF = 300.0f;
    e.RM_EFF = float(kH * std::log(6.0));
    e.A_EFF(1) = -e.RM_EFF;
    e.RS_EFF = 0.0f;
    e.FXSTART_EFF = 123.0f;  // band ends of the modes: only compared for equality here
    e.FXEND_EFF = 345.0f;
    e.FZSTART_EFF = 23.0f;
    e.FZEND_EFF = 245.0f;
    RUN_CONTROL_BLOCK.FHEND = 77.0f;
    RUN_CONTROL_BLOCK.RIEND = 1.0f;
}

double s_of(double fn) { return kH * std::log(fn / 50.0); }

// Plasma frequency of the X (sign -1) or Z (sign +1) reflection of f on the accepted profile,
// by bisection in double precision: fN^2 = f (f + sign fH(s(fN))).
double reflection_fn(double f, int sign) {
    double lo = 50.0, hi = 300.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double g = mid * mid - f * (f + sign * fh_at(s_of(mid)));
        (g < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(ReflectionPoint, ProfileEnds) {
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    CAL_FHRI_RANGE();
    EXPECT_NEAR(rc.FHEND, fh_at(kH * std::log(6.0)), 1e-4);
    EXPECT_EQ(rc.RIEND, kAlongField);
    EXPECT_EQ(rc.FHSTART, 100.0f);
    EFFECT_PARAMETERS.RM_EFF = 0.0f;  // nothing accepted: the start values
    CAL_FHRI_RANGE();
    EXPECT_EQ(rc.FHEND, 100.0f);
    rc.PROCESS_MODE = 2;  // fixed-field modes: the satellite's values at both ends
    rc.FH_SAT = 55.0f;
    rc.RI_SAT = 0.3f;
    CAL_FHRI_RANGE();
    EXPECT_EQ(rc.FHSTART, 55.0f);
    EXPECT_EQ(rc.FHEND, 55.0f);
    EXPECT_EQ(rc.RISTART, 0.3f);
    EXPECT_EQ(rc.RIEND, 0.3f);
}

TEST(ReflectionPoint, FirstIterationAndBandEndsUseStoredValues) {
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    struct Case { void (*fn)(const float&); float f; float fh; };
    const Case cases[] = {
        {CAL_FO_TFHR_RIR, 50.0f, 100.0f}, {CAL_FO_TFHR_RIR, 300.0f, 77.0f},
        {CAL_FX_TFHR_RIR, 123.0f, 100.0f}, {CAL_FX_TFHR_RIR, 345.0f, 77.0f},
        {CAL_FZ_TFHR_RIR, 23.0f, 100.0f}, {CAL_FZ_TFHR_RIR, 245.0f, 77.0f},
    };
    for (const Case& c : cases) {
        rc.TFHR = -1;
        c.fn(c.f);
        EXPECT_EQ(rc.TFHR, c.fh) << c.f;
    }
    EFFECT_PARAMETERS.RM_EFF = 0.0f;
    for (auto fn : {CAL_FO_TFHR_RIR, CAL_FX_TFHR_RIR, CAL_FZ_TFHR_RIR}) {
        rc.TFHR = -1;
        fn(200.0f);
        EXPECT_EQ(rc.TFHR, 100.0f);
        EXPECT_EQ(rc.RIR, kAlongField);
    }
    Vec<float, 16> fn2k{};
    for (int k = 1; k <= 16; ++k) fn2k(k) = 1e4f * k;
    rc.TFHR = 42.0f;
    rc.RIR = 0.7f;
    CAL_TFH_RI_H(fn2k);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(rc.TFH(k), 42.0f);
        EXPECT_EQ(rc.RI(k), 0.7f);
    }
}

TEST(ReflectionPoint, ReflectionsOnTheAcceptedProfile) {
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    for (float f : {60.0f, 150.0f, 280.0f, 400.0f}) {  // 400: beyond the band, extrapolated
        CAL_FO_TFHR_RIR(f);
        EXPECT_NEAR(rc.TFHR, fh_at(s_of(f)), 2e-4) << f;
        EXPECT_EQ(rc.RIR, kAlongField);
    }
    for (float f : {130.0f, 200.0f, 300.0f}) {
        CAL_FX_TFHR_RIR(f);
        EXPECT_NEAR(rc.TFHR, fh_at(s_of(reflection_fn(f, -1))), 2e-4) << "X " << f;
        CAL_FZ_TFHR_RIR(f);
        EXPECT_NEAR(rc.TFHR, fh_at(s_of(reflection_fn(f, +1))), 2e-4) << "Z " << f;
    }
}

TEST(ReflectionPoint, XSearchBelowGyrofrequencyEnds) {
    // Every point of the band has fH above F: the upper bracket comes down to FSTART_EFF,
    // where the midpoint stops changing. The search must end there.
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    for (float fs : {50.0f, 64.0f, 50.000004f, 1000.0f}) {
        EFFECT_PARAMETERS.FSTART_EFF = fs;
        EFFECT_PARAMETERS.FEND_EFF = fs * 6.0f;
        CAL_FX_TFHR_RIR(30.0f);
        EXPECT_NEAR(rc.TFHR, 100.0f, 1e-3f) << fs;
    }
    // The kernel of such a frequency has no span: every node is at fN^2 = 0, which fails.
    set_path_and_profile();
    PROFILE_MODEL_BLOCK.NCOEF = 1;
    PROFILE_MODEL_BLOCK.FSTART = 50.0f;
    PROFILE_MODEL_BLOCK.FEND = 300.0f;
    PROFILE_MODEL_BLOCK.FSTART2 = 2500.0f;
    PROFILE_MODEL_BLOCK.FEND2 = 90000.0f;
    SIKXFK(30.0f);
    EXPECT_EQ(rc.INVERSION_ERR, 15);
}

TEST(ReflectionPoint, BandNarrowerThanToleranceKeepsPreviousValues) {
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    EFFECT_PARAMETERS.FSTART_EFF = 80.0f;
    EFFECT_PARAMETERS.FEND_EFF = 80.0f;
    rc.TFHR = 12.0f;
    rc.RIR = 0.25f;
    CAL_FX_TFHR_RIR(200.0f);
    CAL_FZ_TFHR_RIR(200.0f);
    EXPECT_EQ(rc.TFHR, 12.0f);
    EXPECT_EQ(rc.RIR, 0.25f);
}

TEST(ReflectionPoint, QuadratureNodesClampedAndNonPositiveFails) {
    set_path_and_profile();
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    Vec<float, 16> fn2k{};
    for (int k = 1; k <= 16; ++k) fn2k(k) = 40.0f * 40.0f + 6000.0f * (k - 1);
    fn2k(16) = 500.0f * 500.0f;  // above the band: its end
    CAL_TFH_RI_H(fn2k);
    EXPECT_NEAR(rc.TFH(1), 100.0f, 1e-4f);  // below the band: its start
    EXPECT_NEAR(rc.TFH(5), fh_at(s_of(std::sqrt(double(fn2k(5))))), 2e-4);
    EXPECT_NEAR(rc.TFH(16), fh_at(s_of(300.0)), 2e-4);
    EXPECT_EQ(rc.INVERSION_ERR, 0);

    for (float bad : {0.0f, -4.0f}) {
        rc.INVERSION_ERR = 0;
        for (int k = 1; k <= 16; ++k) rc.TFH(k) = -1.0f;
        fn2k(3) = bad;
        CAL_TFH_RI_H(fn2k);
        EXPECT_EQ(rc.INVERSION_ERR, 15) << bad;
        EXPECT_NE(rc.TFH(2), -1.0f);
        for (int k = 3; k <= 16; ++k) EXPECT_EQ(rc.TFH(k), -1.0f) << k;
    }

    // A profile that starts 0.2 RE along the path (s_E = 0.2 + s_of): a node below the band
    // sits at the band's start, not on the series extrapolated towards the satellite.
    set_path_and_profile();
    EFFECT_PARAMETERS.RM_EFF += 0.2f;
    for (int k = 1; k <= 16; ++k) fn2k(k) = 40.0f * 40.0f + 6000.0f * (k - 1);
    fn2k(16) = 500.0f * 500.0f;
    CAL_TFH_RI_H(fn2k);
    EXPECT_NEAR(rc.TFH(1), fh_at(0.2), 2e-4);
    EXPECT_NEAR(rc.TFH(5), fh_at(0.2 + s_of(std::sqrt(double(fn2k(5))))), 2e-4);
    EXPECT_NEAR(rc.TFH(16), fh_at(0.2 + s_of(300.0)), 2e-4);
}

TEST(ReflectionPoint, ZResonanceCheckEndsAfterFirstPoint) {
    set_path_and_profile();
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.NCOEF = 1;
    p.FSTART = 50.0f;
    p.FEND = 300.0f;
    p.RM = EFFECT_PARAMETERS.RM_EFF;
    p.A(1) = -p.RM;
    p.FZEND = 245.0f;
    CHECK_Z_RESONANCE(180.0f);
    EXPECT_NEAR(RUN_CONTROL_BLOCK.FH_CHECK, 100.0f, 1e-4f);  // the profile start
    EXPECT_EQ(RUN_CONTROL_BLOCK.RI_CHECK, kAlongField);
    CHECK_Z_RESONANCE(245.0f);
    EXPECT_NEAR(RUN_CONTROL_BLOCK.FH_CHECK, 100.0f, 1e-4f);
}

}  // namespace
}  // namespace zyr

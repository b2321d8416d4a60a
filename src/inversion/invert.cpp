// The inversion driver: selects the trace's points, fits the Chebyshev profile by iterating
// the geometry of the last accepted profile, fits the valley width for the second trace, and
// finishes with the model ranges and the mean residual.
#include "inversion/invert.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fformat.h"
#include "common/fortran.h"
#include "common/textfile.h"
#include "inversion/kernels.h"
#include "inversion/least_squares.h"
#include "inversion/profile_model.h"
#include "inversion/reflection_point.h"
#include "inversion/valley.h"
#include "run/driver.h"
#include "run/hooks.h"
#include "run/run_log.h"
#include "run/trace_prep.h"

namespace zyr {

namespace {

// Kept between calls, as the fit of the second trace carries values from one valley pass
// into the next.
int32_t NPT = 0;
int32_t NCOEF_START = 0;
float RMold = 0.0f;
int32_t ROOT = 0;
Mat<float, 10, 11> NORMAL_MATRIX;
float HW2_LO = 0.0f;
float HW2_HI = 0.0f;
float FV_TEST = 0.0f;

// Points of the working trace closer than this (kHz) count as one frequency: half the 0.001 kHz
// step of the files and of the densified frequencies, so that two values on that step are
// always told apart and equal ones never, whatever their float rounding.
constexpr float kSameFrequency = 0.0005f;
// Largest frequency or range whose thousandths the rounding of densified points can hold.
constexpr float kMaxThousandths = 2.0e6f;
// The fit lowers its coefficients as a turning profile asks, down to two: a trace with fewer
// distinct frequencies than that leaves even the smallest fit undetermined.
constexpr int kFewestCoefficients = 2;
// A written profile runs one way in distance; a fall smaller than the rows' rounding is float
// noise (a profile that starts flat dips by a few millionths of an Earth radius).
constexpr float kTurnBackMargin = 0.0005f;
// Samples of a profile across its band, evenly in ln fN, when its fall is sought.
constexpr int kBandSamples = 1000;

constexpr int kMaxIterations = 50;
// Bounds on loops that bad data could otherwise keep going for ever.
constexpr int kMaxEndShrinks = 1000;
constexpr int kMaxBracketShrinks = 1000;
constexpr int kMaxValleyPasses = 200;
constexpr int kMaxDoublings = 8;  // three points need four
// A working trace of fewer points than this is densified before the fit.
constexpr int32_t kDensifiedBelow = 30;

const std::string kText15 = std::string("INVERSION FAILED! PAUSED IN ") + '\t' +
                            "MOD2 Cannot determine density around the equator";
const std::string kText16 =
    "INVERSION FAILED! PAUSED IN MOD2:\"FSTART>=FEND\". DOUBLE CLICK RIGHT MOUSE BUTTON TO START OVER.";
const std::string kText18 =
    "INVERSION FAILED! PASUED IN MOD2: \"SUBROUTINE INVERT\". DOUBLE CLICK RIGHT MOUSE BUTTON TO START OVER.";
const std::string kTextNoPoints = "INVERSION FAILED! NO POINTS OF THE TRACE MODE TO FIT.";
const std::string kTextTooFew = "INVERSION FAILED! TOO FEW DISTINCT FREQUENCIES OF THE TRACE MODE TO FIT.";
const std::string kText19 =
    "INVERSION FAILED! PASUED IN MOD2: \"FXEND<TFHEND\". DOUBLE CLICK RIGHT MOUSE BUTTON TO START OVER.";

// 1 = O, 2 = X, 3 = Z, 0 = none.
int mode_group() {
    const int m = RUN_CONTROL_BLOCK.PROCESS_MODE;
    if (m == 1 || m == 4) return 1;
    if (m == 2 || m == 5) return 2;
    if (m == 3 || m == 6) return 3;
    return 0;
}

// Writes "(f, r)" pairs, five to a record.
void log_pairs(const Vec<float, kMaxFitPoints>& f, const float* r, int n) {
    for (int i = 1; i <= n; i += 5) {
        FArg args[20];
        int k = 0;
        for (int j = i; j < i + 5 && j <= n; ++j) {
            args[k++] = farg("(");
            args[k++] = farg(f(j));
            args[k++] = farg(r[j - 1]);
            args[k++] = farg(")");
        }
        run_log().write(format_record("(5(A,F8.3,F7.3,A))", args, size_t(k)));
    }
}

// Label and up to ten coefficients, five to a record.
void log_coefficients(const char* layout, const char* label, const Vec<float, kMaxCoef>& a, int n) {
    FArg args[11];
    args[0] = farg(label);
    int k = 1;
    for (int j = 1; j <= n && j <= kMaxCoef; ++j) args[k++] = farg(a(j));
    run_log().write(format_record(layout, args, size_t(k)));
}

void log_points_block() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    auto& log = run_log();
    log.blank();
    log.write("POINTS USED FOR INVERSION:");
    log.writef("(2X,A,F12.6,A,I4)", " FSTART=", pm.FSTART, "    NFQO=", pm.NFQO);
    if (pm.NFQO > 0) log_pairs(pm.FQ, pm.RO.data(), pm.NFQO);
    log.writef("(2X,A,F12.6,A,I4)", "FXSTART=", pm.FXSTART, "    NFQX=", pm.NFQX);
    if (pm.NFQX > 0) log_pairs(pm.FQ, pm.RX.data(), pm.NFQX);
    log.writef("(2X,A,F12.6,A,I4)", "FZSTART=", pm.FZSTART, "    NFQZ=", pm.NFQZ);
    if (pm.NFQZ > 0) log_pairs(pm.FQ, pm.RZ.data(), pm.NFQZ);
}

void log_valley_lines() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    const auto& v = VALLEY_BLOCK;
    auto& log = run_log();
    log.blank();
    log.writef("(A,2F12.6)", "VALLEY WIDTH (W),DEPTH (FVM)=", v.WIDTH, v.FVM);
    log.writef("(A,2F12.6)", "          (HALF_WIDTH1,FVS1)=", v.HALF_WIDTH1, v.FVS1);
    log.writef("(A,2F12.6)", "          (HALF_WIDTH2,FVS2)=", v.HALF_WIDTH2, v.FVS2);
    log.write("VALLEY CONTRIBUTION TO VIRTUAL RANGE:");
    const int mode = mode_group();
    if (mode == 1 || mode == 2) {
        const int n = mode == 1 ? pm.NFQO : pm.NFQX;
        const float* pc = mode == 1 ? pm.PCO_V.data() : pm.PCX_V.data();
        if (n > 0) log_pairs(pm.FQ, pc, n);
        else log.blank();
    }
    log.write("NET VIRTUAL RANGE:");
    int n = 0;
    const float* r = nullptr;
    const float* pc = nullptr;
    if (mode == 1) { n = pm.NFQO; r = pm.RO.data(); pc = pm.PCO_V.data(); }
    if (mode == 2) { n = pm.NFQX; r = pm.RX.data(); pc = pm.PCX_V.data(); }
    if (mode == 3) { n = pm.NFQZ; r = pm.RZ.data(); pc = pm.PCZ_V.data(); }
    if (n > 0) {
        float net[kMaxFitPoints];
        for (int i = 0; i < n; ++i) net[i] = r[i] - pc[i];
        log_pairs(pm.FQ, net, n);
    } else {
        log.blank();
    }
}

void log_iteration_lines() {
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& pm = PROFILE_MODEL_BLOCK;
    auto& log = run_log();
    log.blank();
    log.writef("(11X,A,I4)", "ITR=", pm.ITR);
    log.writef("(A,2F12.6)", "FHSTART, FHEND=", rc.FHSTART, rc.FHEND);
    log.writef("(A,2F12.6)", " RISTART,RIEND=", rc.RISTART, rc.RIEND);
    log.writef("(A,2F12.6)", "   FSTART,FEND=", pm.FSTART, pm.FEND);
    log.writef("(A,2F12.6)", " FXSTART,FXEND=", pm.FXSTART, pm.FXEND);
    log.writef("(A,2F12.6)", " FZSTART,FZEND=", pm.FZSTART, pm.FZEND);
}

void log_solution_lines() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    auto& log = run_log();
    log.writef("(1X,A,4F9.6)", "RS, RM, RMold,D/RM-RMOLD/=", pm.RS, pm.RM, RMold, std::fabs(pm.RM - RMold));
    log_coefficients("(8X,A,5F10.6,/,15X,5F10.6)", "  A(I)=", pm.A, pm.NCOEF);
    log.writef("(8X,A,I4)", "  ROOT=", ROOT);
}

void fail_with_report(int32_t code, const std::string& text) {
    ACTION_REPORT_ERROR(text);
    RUN_CONTROL_BLOCK.INVERSION_ERR = code;
    ERROR_HANDLER();
}

void fail_16() {
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& pm = PROFILE_MODEL_BLOCK;
    auto& log = run_log();
    log.blank();
    log.writef("(A,2F12.6)", "FHSTART, FHEND=", rc.FHSTART, rc.FHEND);
    log.writef("(A,2F12.6)", " RISTART,RIEND=", rc.RISTART, rc.RIEND);
    log.write(list_fmt(" FSTART>=FEND:", pm.FSTART, ">=", pm.FEND));
    fail_with_report(kErrStartAboveEnd, kText16);
}

void fail_19() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    run_log().blank();
    run_log().write(list_fmt(" FXEND<TFHEND:", pm.FXEND, "<", RUN_CONTROL_BLOCK.FHEND));
    fail_with_report(kErrEndBelowGyro, kText19);
}

float sum_coefficients(const Vec<float, kMaxCoef>& a, int n) {
    float s = 0.0f;
    for (int j = 1; j <= n && j <= kMaxCoef; ++j) s = s + a(j);
    return s;
}

enum class Ends { Ok, EndBelowGyro, NoPoints };

// Profile ends of the mode from the last selected point and the end gyrofrequency.
Ends set_profile_ends() {
    const auto& rc = RUN_CONTROL_BLOCK;
    auto& pm = PROFILE_MODEL_BLOCK;
    const float fh = rc.FHEND;
    switch (mode_group()) {
    case 1: {
        if (pm.NFQO < 1) return Ends::NoPoints;
        pm.FEND = pm.FQ(pm.NFQO);
        const float s = std::sqrt(fh * fh + 4.0f * (pm.FEND * pm.FEND));
        pm.FXEND = (fh + s) / 2.0f;
        pm.FZEND = (s - fh) / 2.0f;
        break;
    }
    case 2: {
        if (pm.NFQX < 1) return Ends::NoPoints;
        pm.FXEND = pm.FQ(pm.NFQX);
        if (pm.FXEND < fh) return Ends::EndBelowGyro;
        pm.FEND = std::sqrt((pm.FXEND - fh) * pm.FXEND);
        const float s = std::sqrt(fh * fh + 4.0f * (pm.FEND * pm.FEND));
        pm.FZEND = (s - fh) / 2.0f;
        break;
    }
    case 3: {
        if (pm.NFQZ < 1) return Ends::NoPoints;
        pm.FZEND = pm.FQ(pm.NFQZ);
        pm.FEND = std::sqrt((pm.FZEND + fh) * pm.FZEND);
        const float s = std::sqrt(fh * fh + 4.0f * (pm.FEND * pm.FEND));
        pm.FXEND = (fh + s) / 2.0f;
        break;
    }
    default:
        break;
    }
    return Ends::Ok;
}

void kernel_rows() {
    switch (mode_group()) {
    case 1: SIKO(); break;
    case 2: SIKX(); break;
    case 3: SIKZ(); break;
    default: break;
    }
}

enum class Fit { Done, EarlyEnd, Failed };

// The solution just found holds numbers only (a fit of overflowing sums does not).
bool fit_is_a_number() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    if (!std::isfinite(pm.RM)) return false;
    for (int j = 1; j <= pm.NCOEF && j <= kMaxCoef; ++j)
        if (!std::isfinite(pm.A(j))) return false;
    return true;
}

// The iteration: refit in the geometry of the last accepted profile until RM settles.
Fit iterate() {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& pm = PROFILE_MODEL_BLOCK;
    auto& eff = EFFECT_PARAMETERS;
    auto& log = run_log();
    pm.ITR = 0;
    NCOEF_START = pm.NCOEF;
    int shrinks = 0;
    while (true) {
        pm.ITR += 1;
        if (pm.ITR > kMaxIterations) return Fit::Done;
        Ends ends;
        while (true) {
            CAL_FHRI_RANGE();
            ends = set_profile_ends();
            if (ends != Ends::EndBelowGyro) break;
            // End shrink: pull the accepted end toward the start until the last X frequency
            // is no longer below the gyrofrequency there.
            log.blank();
            log.write(list_fmt(" FXEND<TFHEND:", pm.FXEND, "<", rc.FHEND));
            const float before = eff.RM_EFF;
            for (int j = 1; j <= eff.NCOEF_EFF && j <= kMaxCoef; ++j) eff.A_EFF(j) = eff.A_EFF(j) * 0.707f;
            eff.RM_EFF = eff.RS_EFF - sum_coefficients(eff.A_EFF, eff.NCOEF_EFF);
            log.writef("(1X,A,4F9.6)", "RS, RM, RMold=", eff.RS_EFF, eff.RM_EFF, RMold);
            log_coefficients("(8X,A,5F10.6,/,15X,5F10.6)", "  A(I)=", eff.A_EFF, eff.NCOEF_EFF);
            if (eff.RM_EFF == before || ++shrinks > kMaxEndShrinks) {
                // The end no longer moves: no shrink can bring it below the last X frequency.
                fail_with_report(kErrEndBelowGyro, kText19);
                return Fit::Failed;
            }
        }
        if (ends == Ends::NoPoints) {
            fail_with_report(kErrNoPoints, kTextNoPoints);
            return Fit::Failed;
        }
        pm.FEND2 = pm.FEND * pm.FEND;
        if (!(pm.FSTART < pm.FEND)) {
            fail_16();
            return Fit::Failed;
        }
        log_iteration_lines();
        kernel_rows();
        while (true) {
            ESTAB(NORMAL_MATRIX);
            EQUTN(NORMAL_MATRIX, pm.NCOEF, pm.A, pm.RS, pm.RM);
            CHECKH(ROOT);
            log_solution_lines();
            if (!fit_is_a_number()) {
                // Whatever the turning-point count says of it, such a fit is no profile.
                log.write("FIT GIVES A VALUE THAT IS NO NUMBER: NO PROFILE");
                rc.INVERSION_ERR = kErrNoMonotonicFit;
                return Fit::Failed;
            }
            if (ROOT > 0) {
                if (pm.NCOEF <= 2) return Fit::EarlyEnd;
                pm.NCOEF -= 1;
                for (int j = pm.NCOEF + 1; j <= NCOEF_START && j <= kMaxCoef; ++j) pm.A(j) = 0.0f;
                continue;
            }
            if (pm.RM <= pm.RS) {
                if (pm.NCOEF == 3 || pm.NCOEF <= 1) {
                    log.writef("(A,I2,A)", "PROFILE ENDS BEFORE ITS START AT NCOEF=", pm.NCOEF, ": NO MONOTONIC FIT");
                    log.writef("(A,2F12.6)", "      RS, RM  =", pm.RS, pm.RM);
                    rc.INVERSION_ERR = kErrNoMonotonicFit;
                    return Fit::Failed;
                }
                pm.NCOEF -= 1;
                continue;
            }
            break;
        }
        SET_EFFECT_PARAMETERS();
        if (rc.PROCESS_MODE <= 3) return Fit::Done;
        if (std::fabs(pm.RM - RMold) <= 0.001f) return Fit::Done;
        RMold = pm.RM;
    }
}

// The valley start of a later trace; false when the inversion ends here.
bool valley_start() {
    auto& v = VALLEY_BLOCK;
    v.VALLEY_EXP = 2.0f;
    v.VALLEY_EXP_INV = 1.0f / v.VALLEY_EXP;
    // A code still set here is the failed first trace's: its profile is the one this valley
    // would start from.
    const bool first_failed = RUN_CONTROL_BLOCK.INVERSION_ERR > 0;
    SET_VALLEY_PART1();
    if (RUN_CONTROL_BLOCK.INVERSION_ERR > 0) {
        if (first_failed)
            run_log().write("TRACE #" + std::to_string(TRACE_BLOCK.ITRACE) +
                            " NOT INVERTED: ITS VALLEY STARTS FROM THE PROFILE OF TRACE #1, WHOSE INVERSION FAILED");
        ACTION_REPORT_ATTENTION(kText15);
        return false;
    }
    return true;
}

// Sets the trial far half-width and the valley contributions; false when the inversion ends.
bool valley_pass_setup() {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& pm = PROFILE_MODEL_BLOCK;
    auto& v = VALLEY_BLOCK;
    for (int shrinks = 0;; ++shrinks) {
        pm.NCOEF = rc.NCOEF_MAX < 1 ? 1 : (rc.NCOEF_MAX > kMaxCoef ? kMaxCoef : rc.NCOEF_MAX);
        v.HALF_WIDTH2 = (HW2_LO + HW2_HI) * 0.5f;
        SET_VALLEY_PART2();
        if (rc.INVERSION_ERR > 0) {
            ACTION_REPORT_ATTENTION(kText15);
            return false;
        }
        if (!(v.FVS2 < v.FVM)) break;
        if (shrinks >= kMaxBracketShrinks) {
            // The far edge stays below the bottom however narrow the valley: no valley fits.
            rc.INVERSION_ERR = kErrValley;
            ACTION_REPORT_ATTENTION(kText15);
            return false;
        }
        HW2_HI = 0.95f * HW2_HI;
    }
    v.WIDTH = v.HALF_WIDTH1 + v.HALF_WIDTH2;
    pm.RS = v.WIDTH;
    switch (mode_group()) {
    case 1:
        for (int i = 1; i <= kMaxFitPoints; ++i) pm.PCO_V(i) = 0.0f;
        for (int i = 1; i <= pm.NFQO; ++i) CAL_PCO_VALLEY(pm.FQ(i), pm.PCO_V(i));
        break;
    case 2:
        for (int i = 1; i <= kMaxFitPoints; ++i) pm.PCX_V(i) = 0.0f;
        for (int i = 1; i <= pm.NFQX; ++i) CAL_PCX_VALLEY(pm.FQ(i), pm.PCX_V(i));
        break;
    case 3:
        for (int i = 1; i <= kMaxFitPoints; ++i) pm.PCZ_V(i) = 0.0f;
        for (int i = 1; i <= pm.NFQZ; ++i) CAL_PCZ_VALLEY(pm.FQ(i), pm.PCZ_V(i));
        break;
    default:
        break;
    }
    return true;
}

enum class Valley { Accept, NextPass, Failed };

// Does the valley law meet the fitted profile with the same slope at the far edge?
Valley valley_consistency() {
    auto& v = VALLEY_BLOCK;
    FSTART_GRADIENT(DR_DFN2);
    if (DR_DFN2 <= 0.0f) {
        fail_with_report(kErrStartGradient, kText18);
        return Valley::Failed;
    }
    FV_TEST = v.FVS2_SQ - v.VALLEY_EXP_INV * v.HALF_WIDTH2 / DR_DFN2;
    if (std::fabs(FV_TEST - v.FVM_SQ) < 1.0f) return Valley::Accept;
    if (FV_TEST > v.FVM_SQ) HW2_LO = v.HALF_WIDTH2;
    else HW2_HI = v.HALF_WIDTH2;
    if (HW2_HI - HW2_LO > 0.0001f) return Valley::NextPass;
    return Valley::Accept;
}

void log_final_block() {
    const auto& rc = RUN_CONTROL_BLOCK;
    const auto& pm = PROFILE_MODEL_BLOCK;
    const auto& v = VALLEY_BLOCK;
    auto& log = run_log();
    log.blank();
    if (TRACE_BLOCK.ITRACE == 2) {
        log.write("--------- VALLEY PARAMETERS -----------");
        log.writef("(A,2F12.6)", "   WIDTH,DEPTH=", v.WIDTH, v.FVM);
        log.writef("(A,2F12.6)", "       W1,FVS1=", v.HALF_WIDTH1, v.FVS1);
        log.writef("(A,2F12.6)", "       W2,FVS2=", v.HALF_WIDTH2, v.FVS2);
        log.blank();
    }
    log.write("--------- PROFILE PARAMETERS ----------");
    log.writef("(A,2F12.6)", "FHSTART, FHEND=", rc.FHSTART, rc.FHEND);
    log.writef("(A,2F12.6)", "  FSTART, FEND=", pm.FSTART, pm.FEND);
    log.writef("(A,2F12.6)", "FXSTART, FXEND=", pm.FXSTART, pm.FXEND);
    log.writef("(A,2F12.6)", "FZSTART, FZEND=", pm.FZSTART, pm.FZEND);
    log.writef("(A,2F12.6)", "      RS, RM  =", pm.RS, pm.RM);
    log_coefficients("(A,5F10.6,/,15X,5F10.6)", "         A(I) =", pm.A, pm.NCOEF);
    const float* pp = nullptr;
    const float* pc = nullptr;
    const float* r = nullptr;
    float lo = 0.0f, hi = 0.0f;
    switch (mode_group()) {
    case 1:
        log.writef("(/,A)", "---------- O-TRACE ----------");
        pp = pm.PPO.data(); pc = pm.PCO_V.data(); r = pm.RO.data(); lo = pm.FSTART; hi = pm.FEND;
        break;
    case 2:
        log.writef("(/,A)", "---------- X-TRACE ----------");
        pp = pm.PPX.data(); pc = pm.PCX_V.data(); r = pm.RX.data(); lo = pm.FXSTART; hi = pm.FXEND;
        break;
    case 3:
        log.writef("(/,A)", "---------- Z-TRACE ----------");
        pp = pm.PPZ.data(); pc = pm.PCZ_V.data(); r = pm.RZ.data(); lo = pm.FZSTART; hi = pm.FZEND;
        break;
    default:
        break;
    }
    log.write("FREQUENCY  CALCULATED  SCALED");
    if (pp) {
        for (int i = 1; i <= kMaxFitPoints; ++i) {
            const float f = pm.FQ(i);
            if (f < lo) continue;
            if (f > hi) break;
            log.writef("(F9.3,2F10.3)", f, pp[i - 1] + pc[i - 1], r[i - 1]);
        }
    }
    log.writef("(A,F9.6)", "ERROR/POINT=", pm.ERR_PER_POINT);
}

// The final pass: the ends at the accepted profile, the model ranges and the residual.
bool final_pass() {
    auto& pm = PROFILE_MODEL_BLOCK;
    CAL_FHRI_RANGE();
    const Ends ends = set_profile_ends();
    if (ends == Ends::EndBelowGyro) {
        fail_19();
        return false;
    }
    if (ends == Ends::NoPoints) {
        fail_with_report(kErrNoPoints, kTextNoPoints);
        return false;
    }
    pm.FEND2 = pm.FEND * pm.FEND;
    if (!(pm.FSTART < pm.FEND)) {
        // An end at or below the start would leave no profile to write.
        fail_16();
        return false;
    }
    SET_EFFECT_PARAMETERS();
    kernel_rows();
    switch (mode_group()) {
    case 1: RECAL_PPO(); break;
    case 2: RECAL_PPX(); break;
    case 3: RECAL_PPZ(); break;
    default: break;
    }
    CAL_ERR_PER_POINT();
    log_final_block();
    return true;
}

// Distinct frequencies among the points selected for the fit: repeats add no information.
int distinct_selected_frequencies() {
    const auto& pm = PROFILE_MODEL_BLOCK;
    int n = 0;
    switch (mode_group()) {
    case 1: n = pm.NFQO; break;
    case 2: n = pm.NFQX; break;
    case 3: n = pm.NFQZ; break;
    default: break;
    }
    float f[kMaxFitPoints];
    for (int i = 0; i < n; ++i) f[i] = pm.FQ(i + 1);
    std::sort(f, f + n);
    // Measured from the last frequency counted, not from the neighbour: a run of values each
    // a little above the one before is still one frequency.
    int distinct = 0;
    float counted = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (distinct > 0 && f[i] - counted < kSameFrequency) continue;
        ++distinct;
        counted = f[i];
    }
    return distinct;
}

// The largest fall of a profile's distance across its band: the highest distance found and the
// lowest found after it, each with its plasma frequency. Sampled in ln fN, as the series is a
// polynomial in it.
struct Fall {
    float high_fn = 0.0f, high = 0.0f;
    float low_fn = 0.0f, low = 0.0f;
    float lowest = 0.0f;  // the lowest distance anywhere on the band
    bool number = true;   // every sample is a number
    float size() const { return high - low; }
};

// False when the band has no positive start, so no ln fN to sample.
bool sample_fall(Fall& fall) {
    const auto& pm = PROFILE_MODEL_BLOCK;
    if (!(pm.FSTART > 0.0f) || !(pm.FEND > pm.FSTART)) return false;
    float high = profile_series(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, pm.FSTART);
    float high_fn = pm.FSTART;
    fall = Fall{high_fn, high, high_fn, high, high, std::isfinite(high)};
    for (int i = 1; i <= kBandSamples; ++i) {
        const float fn = pm.FSTART * std::pow(pm.FEND / pm.FSTART, float(i) / float(kBandSamples));
        const float r = profile_series(pm.NCOEF, pm.FSTART, pm.FEND, pm.RM, pm.A, fn);
        if (!std::isfinite(r)) fall.number = false;
        if (r > high) {
            high = r;
            high_fn = fn;
        }
        if (high - r > fall.size()) fall = Fall{high_fn, high, fn, r, fall.lowest, fall.number};
        fall.lowest = std::min(fall.lowest, r);
    }
    return true;
}

// The fall's size goes last, with an exponent: one below a millionth of an Earth radius shows
// the same distance twice in the F10.6 fields.
void log_fall(const Fall& fall) {
    run_log().writef("(A,F10.6,A,F10.3,A,F10.6,A,F10.3,A,ES10.3)", " LARGEST FALL: FROM R=", fall.high, " AT FN=",
                     fall.high_fn, " TO R=", fall.low, " AT FN=", fall.low_fn, " FALL=", fall.size());
}

// A fit that still turns at two coefficients is no profile: its distance rises and falls again
// on the band, so fN would have two values at one distance. However small the fall, such fits
// have come out far from the truth.
void fail_early_end() {
    run_log().write("FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT");
    Fall fall;
    if (sample_fall(fall)) log_fall(fall);
    RUN_CONTROL_BLOCK.INVERSION_ERR = kErrNoMonotonicFit;
}

// A guard on every profile written: an accepted fit has no turning point, so its distance runs
// one way across the band; one that still falls back, or behind the satellite, is refused.
bool profile_runs_one_way() {
    Fall fall;
    // Without a positive start there is no band in ln fN to sample. Such a profile is written
    // anyway: no rows outward, NaN distances inward.
    if (!sample_fall(fall)) return true;
    auto& log = run_log();
    if (!fall.number) {
        log.write("PROFILE DISTANCE IS NO NUMBER ON ITS BAND: NO PROFILE");
    } else if (fall.lowest < -kTurnBackMargin) {
        log.write("PROFILE TURNS BACK BEHIND THE SATELLITE: NO MONOTONIC FIT");
        log_fall(fall);
    } else if (fall.size() >= kTurnBackMargin) {
        log.write("PROFILE TURNS BACK: NO MONOTONIC FIT");
        log_fall(fall);
    } else {
        return true;
    }
    RUN_CONTROL_BLOCK.INVERSION_ERR = kErrNoMonotonicFit;
    return false;
}

// Sets aside the points 1..n of the working trace whose range is not above 0 and closes up the
// others; n becomes their number. Such a point measured no echo: densified with the others, it
// would lend its parabolas' midpoints ranges far below the trace's. Trace 1's first point stands
// for the start at the satellite (keep_first) and stays, whatever its range.
void set_aside_points_without_range(int32_t& n, bool keep_first) {
    auto& sf = START_FREQ_BLOCK;
    int32_t kept = 0;
    for (int i = 1; i <= n; ++i) {
        if (sf.RANGE_W(i) <= 0.0f && !(keep_first && i == 1)) continue;
        ++kept;
        sf.FREQ_W(kept) = sf.FREQ_W(i);
        sf.RANGE_W(kept) = sf.RANGE_W(i);
    }
    for (int i = kept + 1; i <= n; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    n = kept;
}

void end_hooks() {
    if (TRACE_BLOCK.ITRACE == 2) PLOT_VALLEY_1();
    PLOT_PROFILE_1();
    PLOT_REC_OXTRACE_1();
}

}  // namespace

void INVERT() {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& pm = PROFILE_MODEL_BLOCK;
    auto& sf = START_FREQ_BLOCK;
    auto& eff = EFFECT_PARAMETERS;
    auto& v = VALLEY_BLOCK;
    const bool later_trace = TRACE_BLOCK.ITRACE != 1;

    rc.FHSTART = rc.FH_SAT;
    rc.RISTART = rc.RI_SAT;
    TRACE_STARTING_FREQUENCY();
    if (!later_trace) {
        v.WIDTH = 0.0f;
    } else if (!valley_start()) {
        return;
    }

    for (int i = 1; i <= kMaxFitPoints; ++i) {
        pm.FQ(i) = pm.RO(i) = pm.RX(i) = pm.RZ(i) = 0.0f;
        pm.PPO(i) = pm.PPX(i) = pm.PPZ(i) = 0.0f;
    }
    pm.NFQO = pm.NFQX = pm.NFQZ = 0;
    RMold = pm.RS = pm.RM = eff.RS_EFF = eff.RM_EFF = 0.0f;

    NPT = 0;
    for (int i = 1; i <= kMaxPoints; ++i) {
        sf.RANGE_W(i) = sf.RANGE_O(i) + sf.RANGE_X(i) + sf.RANGE_Z(i);
        if (sf.FREQ_W(i) == 0.0f) {
            // A point at 0 kHz ends the trace. The ranges after it are cleared, so that no point
            // after it is fitted, nor a range an earlier inversion left in these slots.
            for (int j = i + 1; j <= kMaxPoints; ++j) sf.RANGE_W(j) = 0.0f;
            break;
        }
        NPT += 1;
    }
    // Only a trace that will be densified loses its points without a range first: their
    // parabolas would lend the added points ranges far below the trace's. A trace long enough
    // to be fitted as it is keeps them in its count; the point selection skips them anyway.
    if (NPT < kDensifiedBelow) set_aside_points_without_range(NPT, !later_trace);
    // The doubling leaves out points it cannot interpolate, so the trace may shrink: bounded.
    for (int doubling = 0; NPT >= 3 && NPT < kDensifiedBelow && doubling < kMaxDoublings; ++doubling)
        DATA_INTERPOLATION(NPT);

    for (int i = 1; i <= kMaxPoints; ++i) {
        const float f = sf.FREQ_W(i);
        const float r = sf.RANGE_W(i);
        if (!(r > 0.0f)) continue;
        switch (mode_group()) {
        case 1:
            if (f >= pm.FSTART) { pm.NFQO += 1; pm.FQ(pm.NFQO) = f; pm.RO(pm.NFQO) = r; }
            break;
        case 2:
            if (f >= pm.FXSTART) { pm.NFQX += 1; pm.FQ(pm.NFQX) = f; pm.RX(pm.NFQX) = r; }
            break;
        case 3:
            if (f >= pm.FZSTART) { pm.NFQZ += 1; pm.FQ(pm.NFQZ) = f; pm.RZ(pm.NFQZ) = r; }
            break;
        default:
            break;
        }
    }

    rc.INVERSION_ERR = 0;
    pm.NCOEF = rc.NCOEF_MAX < 1 ? 1 : (rc.NCOEF_MAX > kMaxCoef ? kMaxCoef : rc.NCOEF_MAX);
    NCOEF_START = pm.NCOEF;
    for (int i = 1; i <= kMaxFitPoints; ++i) pm.PCO_V(i) = pm.PCX_V(i) = pm.PCZ_V(i) = 0.0f;
    const int distinct = distinct_selected_frequencies();
    const int needed = std::min(kFewestCoefficients, int(pm.NCOEF));
    if (distinct < needed) {
        // Not even the smallest fit is determined: whatever it returned would be no profile of
        // this trace. The points block shows what was counted.
        log_points_block();
        run_log().writef("(A,I4,A,I3)", "TOO FEW POINTS TO FIT:", distinct, " DISTINCT FREQUENCIES, NEEDED", needed);
        fail_with_report(kErrNoPoints, kTextTooFew);
        return;
    }

    if (!later_trace) {
        log_points_block();
        const Fit fit = iterate();
        if (fit == Fit::Failed) return;
        if (fit == Fit::EarlyEnd) {
            fail_early_end();
            return;
        }
    } else {
        HW2_LO = 0.0f;
        HW2_HI = v.HALF_WIDTH1 > 0.0f ? 2.0f * v.HALF_WIDTH1 : 0.5f;
        for (int pass = 1;; ++pass) {
            if (!valley_pass_setup()) return;
            log_points_block();
            if (TRACE_BLOCK.ITRACE == 2) log_valley_lines();
            const Fit fit = iterate();
            if (fit == Fit::Failed) return;
            if (fit == Fit::EarlyEnd) {
                fail_early_end();
                return;
            }
            const Valley test = valley_consistency();
            if (test == Valley::Failed) return;
            if (test == Valley::Accept || pass >= kMaxValleyPasses) break;
        }
    }
    if (!final_pass()) return;
    if (!profile_runs_one_way()) return;
    end_hooks();
}

void DATA_INTERPOLATION(int32_t& N) {
    auto& sf = START_FREQ_BLOCK;
    if (N < 3 || N > 256) return;  // outside what the doubling can hold
    // The trace's points that a parabola in ln f can pass through; the others are left out
    // with a log line, as a window holding two equal frequencies has no parabola at all and
    // one holding two nearly equal ones a meaningless one.
    float fi[kMaxPoints] = {};
    float ri[kMaxPoints] = {};
    int n = 0;
    for (int i = 1; i <= N; ++i) {
        const float f = sf.FREQ_W(i);
        const float r = sf.RANGE_W(i);
        if (!(f > 0.0f && f < kMaxThousandths)) {
            log_point_left_out(f, "   FREQUENCY OUT OF RANGE");
            continue;
        }
        if (!std::isfinite(r)) {
            log_point_left_out(f, "   RANGE NOT A NUMBER");
            continue;
        }
        // A window spans three points: compare with the two kept before.
        int near = -1;
        for (int j = n < 2 ? 0 : n - 2; j < n; ++j)
            if (std::fabs(f - fi[j]) < kSameFrequency) near = j;
        if (near >= 0) {
            log_point_left_out(f, "   TOO CLOSE TO", fi[near]);
            continue;
        }
        fi[n] = f;
        ri[n] = r;
        ++n;
    }
    float fo[kMaxPoints] = {};
    float ro[kMaxPoints] = {};
    int k = 0;
    auto append = [&](float f, float r) {
        fo[k] = f;
        ro[k] = r;
        ++k;
    };
    auto thousandths = [](float v) { return float(nint(v * 1000.0f)) / 1000.0f; };
    // A midpoint whose parabola failed (a step in ln f that rounds to zero, or ranges whose
    // differences overflow) has no range and is left out. So is one far outside the ranges
    // its parabolas went through (first to last point of their windows): two points a few Hz
    // apart bend a parabola so sharply that it shoots off between them, and the fit would
    // take its value as a measured range.
    auto append_midpoint = [&](float f, float r, int first, int last) {
        if (!(std::fabs(r) < kMaxThousandths)) {
            log_point_left_out(thousandths(f), "   NO PARABOLA THROUGH ITS NEIGHBOURS");
            return;
        }
        float lo = ri[first], hi = ri[first];
        for (int j = first + 1; j <= last; ++j) {
            lo = std::min(lo, ri[j]);
            hi = std::max(hi, ri[j]);
        }
        const float spread = hi - lo;
        if (r < lo - spread || r > hi + spread) {
            log_point_left_out(thousandths(f), "   RANGE FAR FROM ITS NEIGHBOURS");
            return;
        }
        append(thousandths(f), thousandths(r));
    };
    if (n < 3) {
        // Too few points left for a parabola: the trace stays as it is.
        for (int i = 0; i < n; ++i) append(fi[i], ri[i]);
    }
    float prev = 0.0f;
    for (int i = 1; i <= n - 2; ++i) {
        const float x1 = std::log(fi[i - 1]), x2 = std::log(fi[i]), x3 = std::log(fi[i + 1]);
        const float y1 = ri[i - 1], y2 = ri[i], y3 = ri[i + 1];
        // The parabola in Newton's form, from the steps in ln f: a determinant of the x values
        // themselves (about 5 to 7) cancels almost every digit of a narrow window.
        const float h1 = std::log(fi[i] / fi[i - 1]), h2 = std::log(fi[i + 1] / fi[i]);
        const float d = ((y3 - y2) / h2 - (y2 - y1) / h1) / (h1 + h2);
        const float xm1 = (x1 + x2) / 2.0f;
        const float ym1 = (y1 + y2) / 2.0f - d * h1 * h1 / 4.0f;
        const float xm2 = (x2 + x3) / 2.0f;
        const float ym2 = (y2 + y3) / 2.0f - d * h2 * h2 / 4.0f;
        // This window's points are i - 1 .. i + 1. A midpoint after the first averages this
        // parabola with the window before, so its points run from that window's first.
        const int window_first = i - 1, window_last = i + 1;
        const int averaged_first = i == 1 ? window_first : window_first - 1;
        append(fi[i - 1], ri[i - 1]);
        const float r = i == 1 ? ym1 : (prev + ym1) / 2.0f;
        append_midpoint(std::exp(xm1), r, averaged_first, window_last);
        prev = ym2;
        if (i == n - 2) {
            append(fi[i], ri[i]);
            append_midpoint(std::exp(xm2), ym2, window_first, window_last);
            append(fi[i + 1], ri[i + 1]);
        }
    }
    N = k;
    for (int i = 1; i <= kMaxPoints; ++i) {
        sf.FREQ_W(i) = fo[i - 1];
        sf.RANGE_W(i) = ro[i - 1];
    }
}

void ERROR_HANDLER() {
    // Nothing is ever open on the scratch channels; a batch run never restarts.
    if (!RUN_FILES_BLOCK.BATCH_MODE) RESTART_RUN();
}

}  // namespace zyr

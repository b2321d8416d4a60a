// Reflection-point geometry on the accepted profile.
#include "inversion/reflection_point.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/path_table.h"
#include "inversion/profile_model.h"

namespace zyr {

namespace {

// Tolerance of the X and Z searches.
constexpr float EPS = 1.0e-6f;

enum class Mode { O, X, Z };

// The checks every reflection routine makes before searching: no accepted profile yet, or F
// at one of the mode's accepted band ends. Returns true when TFHR and RIR are set.
bool reflection_at_known_point(Mode mode, float F) {
    const EffectParameters& e = EFFECT_PARAMETERS;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    const float fs = mode == Mode::O ? e.FSTART_EFF : mode == Mode::X ? e.FXSTART_EFF : e.FZSTART_EFF;
    const float fe = mode == Mode::O ? e.FEND_EFF : mode == Mode::X ? e.FXEND_EFF : e.FZEND_EFF;
    if (e.RM_EFF == 0.0f || F == fs) {
        rc.TFHR = rc.FHSTART;
        rc.RIR = rc.RISTART;
        return true;
    }
    if (F == fe) {
        rc.TFHR = rc.FHEND;
        rc.RIR = rc.RIEND;
        return true;
    }
    return false;
}

// Bisection on the plasma frequency over the accepted band for the X (fN^2 = F(F - fH)) or
// Z (fN^2 = F(F + fH)) reflection, fH taken at the midpoint. It also ends when the midpoint
// repeats: from there on nothing would change, and in the X mode with F at or below the
// gyrofrequency at the upper bracket it would repeat forever.
void search_reflection(Mode mode, float F) {
    const EffectParameters& e = EFFECT_PARAMETERS;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    float flo = e.FSTART_EFF;
    float fhi = e.FEND_EFF;
    float told = 0.0f;
    bool have_mid = false;
    float prev_mid = 0.0f;
    for (;;) {
        if (std::fabs(fhi - flo) < EPS) return;
        const float fmid = (flo + fhi) / 2.0f;
        if (!std::isfinite(fmid) || (have_mid && fmid == prev_mid)) return;
        have_mid = true;
        prev_mid = fmid;
        GET_FHRI(accepted_distance(fmid), rc.TFHR, rc.RIR);
        if (mode == Mode::X && F <= rc.TFHR) {
            fhi = fmid;
            continue;
        }
        if (std::fabs(rc.TFHR - told) < EPS) return;
        told = rc.TFHR;
        const float fn = mode == Mode::X ? std::sqrt((F - rc.TFHR) * F) : std::sqrt((F + rc.TFHR) * F);
        if (fmid == fn) return;
        if (fmid < fn) {
            flo = fmid;
        } else if (fmid > fn) {
            fhi = fmid;
        } else {
            return;  // no order: a NaN
        }
    }
}

}  // namespace

// Reads EFFECT_PARAMETERS; returns the accepted profile's distance at F.
float accepted_distance(float F) {
    const EffectParameters& e = EFFECT_PARAMETERS;
    return profile_series(e.NCOEF_EFF, e.FSTART_EFF, e.FEND_EFF, e.RM_EFF, e.A_EFF, F);
}

// Reads PROCESS_MODE, FH_SAT, RI_SAT, RM_EFF, FHSTART, RISTART; sets the end (and for modes
// 1 to 3 the start) gyrofrequency and angle.
void CAL_FHRI_RANGE() {
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    if (rc.PROCESS_MODE <= 3) {
        rc.FHSTART = rc.FH_SAT;
        rc.FHEND = rc.FH_SAT;
        rc.RISTART = rc.RI_SAT;
        rc.RIEND = rc.RI_SAT;
        return;
    }
    if (EFFECT_PARAMETERS.RM_EFF == 0.0f) {
        rc.FHEND = rc.FHSTART;
        rc.RIEND = rc.RISTART;
    } else {
        GET_FHRI(EFFECT_PARAMETERS.RM_EFF, rc.FHEND, rc.RIEND);
    }
}

// Reads EFFECT_PARAMETERS and the path table; sets TFHR, RIR where fN = F.
void CAL_FO_TFHR_RIR(const float& F) {
    if (reflection_at_known_point(Mode::O, F)) return;
    GET_FHRI(accepted_distance(F), RUN_CONTROL_BLOCK.TFHR, RUN_CONTROL_BLOCK.RIR);
}

// Reads EFFECT_PARAMETERS and the path table; sets TFHR, RIR where fN^2 = F (F - fH).
void CAL_FX_TFHR_RIR(const float& F) {
    if (reflection_at_known_point(Mode::X, F)) return;
    search_reflection(Mode::X, F);
}

// Reads EFFECT_PARAMETERS and the path table; sets TFHR, RIR where fN^2 = F (F + fH).
void CAL_FZ_TFHR_RIR(const float& F) {
    if (reflection_at_known_point(Mode::Z, F)) return;
    search_reflection(Mode::Z, F);
}

// Reads FN2K, TFHR, RIR, EFFECT_PARAMETERS and the path table; sets TFH, RI (and
// INVERSION_ERR = 15).
void CAL_TFH_RI_H(const Vec<float, 16>& FN2K) {
    const EffectParameters& e = EFFECT_PARAMETERS;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    if (e.RM_EFF == 0.0f) {
        for (int k = 1; k <= 16; ++k) {
            rc.TFH(k) = rc.TFHR;
            rc.RI(k) = rc.RIR;
        }
        return;
    }
    for (int k = 1; k <= 16; ++k) {
        float f = std::sqrt(FN2K(k));
        // A negative fN^2 (a NaN root) fails like a zero one instead of placing a NaN.
        if (!(f > 0.0f)) {
            rc.INVERSION_ERR = 15;
            return;
        }
        if (f < e.FSTART_EFF) f = e.FSTART_EFF;
        if (f > e.FEND_EFF) f = e.FEND_EFF;
        GET_FHRI(accepted_distance(f), rc.TFH(k), rc.RI(k));
    }
}

namespace {
// Angle between wave normal and field for the resonance test, and the sign of the last
// comparison; neither is ever set, as the test was left unfinished.
float zres_phi = 0.0f;
int zres_sign = 0;
}  // namespace

// Reads the profile model, TFHR and the path table; sets TFHR, RIR, FH_CHECK, RI_CHECK.
void CHECK_Z_RESONANCE(const float& F) {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    float fn_reflect = p.FEND;
    float r_reflect = p.RM;
    if (F != p.FZEND) {
        CAL_FZ_TFHR_RIR(F);
        fn_reflect = std::sqrt((F + rc.TFHR) * F);
        GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, fn_reflect, r_reflect);
    }
    const float fn2_reflect = fn_reflect * fn_reflect;
    float fn = p.FSTART;
    while (fn <= fn_reflect) {
        float r = 0.0f;
        GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, fn, r);
        GET_FHRI(r, rc.FH_CHECK, rc.RI_CHECK);
        const float fn2 = fn * fn;
        const float fh2 = rc.FH_CHECK * rc.FH_CHECK;
        const float s = fn2 + fh2;
        const float fuh2 = (s - std::sqrt(s * s - 4.0f * fn2 * fh2 * std::cos(zres_phi))) / 2.0f;
        const float d = fuh2 - fn2_reflect;
        const int sign = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        if (sign != zres_sign) break;
        const float next = fn + 0.01f;
        if (!(next > fn)) break;  // the step no longer moves fN
        fn = next;
    }
    (void)r_reflect;
}

}  // namespace zyr

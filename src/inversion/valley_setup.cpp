// The valley's geometry: its bottom and depth from the first profile, its far edge for a
// trial half-width, and the start gradient of a profile.
#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/least_squares.h"
#include "inversion/path_table.h"
#include "inversion/profile_model.h"
#include "inversion/valley.h"
#include "platform/platform.h"

namespace zyr {

namespace {

constexpr float kNePerFn2 = 0.01238f;  // electron density (cm^-3) per kHz^2 of fN^2

// The satellite-side edge is the satellite itself, at the current start frequency.
void set_satellite_edge() {
    ValleyBlock& v = VALLEY_BLOCK;
    v.FVS1 = PROFILE_MODEL_BLOCK.FSTART;
    v.FVS1_SQ = v.FVS1 * v.FVS1;
    v.NE_FVS1 = kNePerFn2 * v.FVS1_SQ;
}

}  // namespace

// Reads FL_FH, FL_DIST, FL_NPTS of direction 2, FSTART, VALLEY_EXP_INV and (through the start
// gradient) the first trace's profile; sets the bottom, the satellite edge and DR_DFN2.
void SET_VALLEY_PART1() {
    ValleyBlock& v = VALLEY_BLOCK;
    const FieldLineTables& fl = FIELD_LINE_TABLES;
    v.HALF_WIDTH1 = 0.0f;
    v.FH_EQUATOR = fl.FL_FH(2, 1);
    const int n = fl.FL_NPTS(2) < kMaxPathPoints ? fl.FL_NPTS(2) : kMaxPathPoints;
    for (int i = 1; i <= n; ++i) {
        if (fl.FL_FH(2, i) < v.FH_EQUATOR) {  // strictly: the first of equal minima is the bottom
            v.FH_EQUATOR = fl.FL_FH(2, i);
            v.HALF_WIDTH1 = fl.FL_DIST(2, i);
        }
    }
    if (v.HALF_WIDTH1 != 0.0f) {
        v.VALLEY_S0 = v.HALF_WIDTH1;
        set_satellite_edge();
        FSTART_GRADIENT(DR_DFN2);
        if (DR_DFN2 > 0.0f) {
            // The valley leaves the satellite with the profile's slope |ds/d(fN^2)|.
            v.FVM_SQ = v.FVS1_SQ - v.VALLEY_EXP_INV * v.HALF_WIDTH1 / DR_DFN2;
            if (v.FVM_SQ <= 0.0f) {
                RUN_CONTROL_BLOCK.INVERSION_ERR = 15;
                return;
            }
            v.NE_FVM = kNePerFn2 * v.FVM_SQ;
            v.FVM = std::sqrt(v.FVM_SQ);
            return;
        }
    }
    // No bottom away from the satellite, or a profile that does not rise: no valley.
    v.VALLEY_S0 = 0.0f;
    v.HALF_WIDTH1 = 0.0f;
    set_satellite_edge();
    v.FVM = v.FVS1;
    v.FVM_SQ = v.FVM * v.FVM;
    v.NE_FVM = kNePerFn2 * v.FVM_SQ;
}

// Reads HALF_WIDTH1, HALF_WIDTH2, PROCESS_MODE, FXSTART, FZSTART and the path table; sets the
// far edge (FH_VALLEY_END, FHSTART, FSTART2, FSTART, FVS2, FVS2_SQ, NE_FVS2).
void SET_VALLEY_PART2() {
    ValleyBlock& v = VALLEY_BLOCK;
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    if (v.HALF_WIDTH2 < 0.0f) v.HALF_WIDTH2 = 0.0f;
    float fh = 0.0f;
    float ri = 0.0f;
    GET_FHRI(v.HALF_WIDTH1 + v.HALF_WIDTH2, fh, ri);
    v.FH_VALLEY_END = fh;
    rc.FHSTART = v.FH_VALLEY_END;
    bool cut_off = true;
    switch (rc.PROCESS_MODE) {
        case 2:
        case 5:  // the X cut-off at the far edge equals the trace's start frequency
            p.FSTART2 = (p.FXSTART - v.FH_VALLEY_END) * p.FXSTART;
            break;
        case 3:
        case 6:
            p.FSTART2 = (p.FZSTART + v.FH_VALLEY_END) * p.FZSTART;
            break;
        case 1:
        case 4:  // the O mode has no valley search
            error_line("STOP IN SET_VALLEY_PART2 (MOD6)");
            process_exit(0);
        default:
            cut_off = false;
            break;
    }
    if (cut_off) {
        if (p.FSTART2 <= 0.0f) {
            rc.INVERSION_ERR = 15;
            return;
        }
        p.FSTART = std::sqrt(p.FSTART2);
    }
    v.FVS2 = p.FSTART;
    v.FVS2_SQ = v.FVS2 * v.FVS2;
    v.NE_FVS2 = kNePerFn2 * p.FSTART2;
}

// Reads NCOEF, FSTART, FEND, FSTART2, FEND2, RM, A; returns ds/d(fN^2) at the profile start by
// five-point differences of spacing h/2 in fN^2.
void FSTART_GRADIENT(float& DR_DFN2_OUT) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const float span = p.FEND2 - p.FSTART2;
    // A profile that ends at or below its start (a failed fit), or starts at no plasma at
    // all, has no gradient to offer.
    if (!(span > 0.0f) || !(p.FSTART2 > 0.0f)) {
        DR_DFN2_OUT = 0.0f;
        return;
    }
    float h = 5.0f;
    while (h > 0.1f * span) h = h / 2.0f;
    // The central differences reach down to fN^2 = FSTART2 - h: a start at or below sqrt(h)
    // kHz takes smaller steps instead of reaching fN = 0, where the profile's logarithmic
    // variable ends, and keeps that lowest point at half the start's fN^2 at least.
    if (h >= p.FSTART2) {
        while (h > 0.5f * p.FSTART2) h = h / 2.0f;
    }

    const float f_ext = std::sqrt(p.FSTART2 - h);
    Vec<float, 10> a_ext = p.A;
    EXTEND_PROFILE(p.FSTART, p.FEND, p.NCOEF, p.A, f_ext, a_ext);
    int32_t root = 0;
    const Vec<float, 10> saved = p.A;
    p.A = a_ext;
    CHECKH(root);
    p.A = saved;

    if (root > 0) {
        float r[5];
        GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, p.FSTART, r[0]);
        for (int k = 1; k <= 4; ++k) {
            const float fn = std::sqrt(p.FSTART2 + float(k) * h / 2.0f);
            GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, fn, r[k]);
        }
        DR_DFN2_OUT = (-25.0f * r[0] + 48.0f * r[1] - 36.0f * r[2] + 16.0f * r[3] - 3.0f * r[4]) / (6.0f * h);
        return;
    }
    float rm_h = 0.0f;
    float rm_h2 = 0.0f;
    float rp_h2 = 0.0f;
    float rp_h = 0.0f;
    GET_FN_R(p.NCOEF, f_ext, p.FEND, p.RM, a_ext, f_ext, rm_h);
    GET_FN_R(p.NCOEF, f_ext, p.FEND, p.RM, a_ext, std::sqrt(p.FSTART2 - h / 2.0f), rm_h2);
    GET_FN_R(p.NCOEF, f_ext, p.FEND, p.RM, a_ext, std::sqrt(p.FSTART2 + h / 2.0f), rp_h2);
    GET_FN_R(p.NCOEF, f_ext, p.FEND, p.RM, a_ext, std::sqrt(p.FSTART2 + h), rp_h);
    DR_DFN2_OUT = (rm_h - 8.0f * (rm_h2 - rp_h2) - rp_h) / (6.0f * h);
}

}  // namespace zyr

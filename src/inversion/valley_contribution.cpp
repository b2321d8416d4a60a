// The valley's share of a sounding frequency's virtual range, and a family of related
// routines that the run does not use (upper-hybrid levels, quasi-longitudinal Z-mode ranges,
// a start-slope comparison).
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/group_index.h"
#include "inversion/inversion_tables.h"
#include "inversion/kernels.h"
#include "inversion/path_table.h"
#include "inversion/profile_model.h"
#include "inversion/valley.h"

namespace zyr {

namespace {

using GroupIndex = void (*)(const float&, const float&, const float&, const float&, const float&, float&);

// One side of the valley, from its edge (plasma frequency squared fvs_sq) to the bottom:
// the Gauss-Legendre value of the integral of the group index over the path distance, with
// fN^2 = fvs_sq - (fvs_sq - FVM_SQ) v^2. side is -1 towards the satellite, +1 beyond the bottom.
float side_contribution(GroupIndex ug_of, float F, float half_width, float fvs_sq, float side) {
    const ValleyBlock& v = VALLEY_BLOCK;
    float sum = 0.0f;
    if (v.FVM_SQ == fvs_sq) {
        // Flat side: fixed plasma frequency, s = half-width * v^2 from the side's near end.
        const float s_begin = side < 0.0f ? 0.0f : v.HALF_WIDTH1;
        for (int k = 1; k <= 16; ++k) {
            const float s = s_begin + half_width * GL16_NODES_SQ(k);
            float fh = 0.0f;
            float ri = 0.0f;
            GET_FHRI(s, fh, ri);
            float ug = 0.0f;
            ug_of(GL16_NODES(k), F, fvs_sq, fh, ri, ug);
            sum = sum + GL16_WEIGHTS(k) * ug;
        }
        return 2.0f * half_width * sum;
    }
    for (int k = 1; k <= 16; ++k) {
        float fn2 = fvs_sq - (fvs_sq - v.FVM_SQ) * GL16_NODES_SQ(k);
        if (fn2 <= v.FVM_SQ) {
            // Keeps ds/d(fN^2) finite at the bottom; above about 2048 kHz^2 the step is lost
            // to rounding and the next number up has to serve.
            fn2 = v.FVM_SQ + 0.0001f;
            if (fn2 == v.FVM_SQ) fn2 = std::nextafter(v.FVM_SQ, std::numeric_limits<float>::infinity());
        }
        const float s =
            v.VALLEY_S0 + side * (half_width * std::pow((fn2 - v.FVM_SQ) / (fvs_sq - v.FVM_SQ), v.VALLEY_EXP_INV));
        float fh = 0.0f;
        float ri = 0.0f;
        GET_FHRI(s, fh, ri);
        float ug = 0.0f;
        ug_of(GL16_NODES(k), F, fn2, fh, ri, ug);
        sum = sum + GL16_WEIGHTS(k) * ug * (s - v.VALLEY_S0) / (fn2 - v.FVM_SQ);
    }
    return side * 2.0f * (fvs_sq - v.FVM_SQ) * v.VALLEY_EXP_INV * sum;
}

// Both sides of the valley for a frequency F of the mode whose window starts at window_start.
void valley_contribution(GroupIndex ug_of, float window_start, float F, float& P) {
    const ValleyBlock& v = VALLEY_BLOCK;
    P = 0.0f;
    if (v.WIDTH == 0.0f || F < window_start) return;
    float p1 = 0.0f;
    float p2 = 0.0f;
    if (v.HALF_WIDTH1 != 0.0f) p1 = side_contribution(ug_of, F, v.HALF_WIDTH1, v.FVS1_SQ, -1.0f);
    if (v.HALF_WIDTH2 != 0.0f) p2 = side_contribution(ug_of, F, v.HALF_WIDTH2, v.FVS2_SQ, 1.0f);
    P = p1 + p2;
    // A wave crosses at least the valley's width, whatever the group index says.
    if (P < v.WIDTH) P = v.WIDTH;
}

// Upper-hybrid frequency of plasma frequency fn and gyrofrequency fh (kHz).
float upper_hybrid(float fn, float fh) {
    const float c = 1.0f;
    const float fn2 = fn * fn;
    const float fh2 = fh * fh;
    const float sum = fn2 + fh2;
    return std::sqrt((sum + std::sqrt(sum * sum - 4.0f * fn2 * fh2 * c)) / 2.0f);
}

// Quasi-longitudinal Z-mode group index; sets reflects when the wave cannot reach this level.
float ql_group_index_z(float F, float fn2, float fh, bool& reflects) {
    const float X = fn2 / (F * F);
    const float Y = fh / F;
    reflects = 1.0f - X + Y <= 0.0f;
    const float n = std::sqrt((1.0f - X + Y) / (1.0f + Y));
    return (1.0f - X * Y / (2.0f * ((1.0f + Y) * (1.0f + Y)))) / n;
}

// Trapezoid steps of a tabulated integral, limited so that an absurd span cannot stall the run.
constexpr int64_t kMaxTrapezoidSteps = 1000000;

int64_t step_count(float span, float step) {
    const double n = std::ceil(double(span) / double(step));
    if (!(n >= 1.0)) return 1;
    return n > double(kMaxTrapezoidSteps) ? kMaxTrapezoidSteps : int64_t(n);
}

// The last comparison made by PROFILE_FITTING; kept only for inspection in a debugger.
float profile_fitting_ratio = 0.0f;

}  // namespace

// Reads VALLEY_BLOCK, FSTART and the path table; returns the O-mode valley share P.
void CAL_PCO_VALLEY(float F, float& P) { valley_contribution(GOSUB, PROFILE_MODEL_BLOCK.FSTART, F, P); }

// Reads VALLEY_BLOCK, FXSTART and the path table; returns the X-mode valley share P.
void CAL_PCX_VALLEY(float F, float& P) { valley_contribution(GXSUB, PROFILE_MODEL_BLOCK.FXSTART, F, P); }

// Reads VALLEY_BLOCK, FZSTART and the path table; returns the Z-mode valley share P.
void CAL_PCZ_VALLEY(float F, float& P) { valley_contribution(GZSUB, PROFILE_MODEL_BLOCK.FZSTART, F, P); }

// Reads FSTART, FEND, FHSTART, FHEND; sets FUH_START and FUH_END.
void CAL_FUH_RANGE() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const RunControlBlock& rc = RUN_CONTROL_BLOCK;
    RESONANCE_BLOCK.FUH_START = upper_hybrid(p.FSTART, rc.FHSTART);
    RESONANCE_BLOCK.FUH_END = upper_hybrid(p.FEND, rc.FHEND);
}

// Reads FUH_START, FUH_END, the profile model and the path table; bisects on fN between
// FSTART and FEND for the level whose upper-hybrid frequency is F.
void CAL_FUH(float F, float& FN) {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    FN = p.FSTART;
    if (F <= RESONANCE_BLOCK.FUH_START || F >= RESONANCE_BLOCK.FUH_END) return;
    float lo = p.FSTART;
    float hi = p.FEND;
    while (true) {
        const float fn = (lo + hi) / 2.0f;
        FN = fn;
        float r = 0.0f;
        GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, fn, r);
        float fh = 0.0f;
        float ri = 0.0f;
        GET_FHRI(r, fh, ri);
        const float fuh = upper_hybrid(fn, fh);
        if (std::fabs(hi - lo) < 0.0001f || std::fabs(fuh - F) < 0.0001f) return;
        // At high frequencies the bracket can stop shrinking before 0.0001 kHz.
        if (fn == lo || fn == hi) return;
        if (fuh > F) hi = fn;
        else lo = fn;
    }
}

// Reads FSTART, FEND, RS, RM, A, NCOEF and the path table; trapezoid rule over the profile
// from its start to the level FR in steps of 0.1 kHz of fN.
void RECAL_PCZ_1(float F, float FR, float& P) {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    P = 0.0f;
    if (FR <= p.FSTART) return;
    const int64_t n = step_count(FR - p.FSTART, 0.1f);
    float s_prev = p.RS;
    float fh = 0.0f;
    float ri = 0.0f;
    GET_FHRI(s_prev, fh, ri);
    bool reflects = false;
    float g_prev = ql_group_index_z(F, p.FSTART * p.FSTART, fh, reflects);
    for (int64_t j = 1; j <= n; ++j) {
        const float fn = j == n ? FR : p.FSTART + 0.1f * float(j);
        float s = 0.0f;
        GET_FN_R(p.NCOEF, p.FSTART, p.FEND, p.RM, p.A, fn, s);
        GET_FHRI(s, fh, ri);
        const float g = ql_group_index_z(F, fn * fn, fh, reflects);
        P = P + 0.5f * (g_prev + g) * (s - s_prev);
        s_prev = s;
        g_prev = g;
    }
}

// Reads VALLEY_BLOCK, FZSTART and the path table; trapezoid rule across the valley in steps
// of 0.01 Earth radii, with the valley law for the plasma frequency at each step.
void RECAL_PCZ_VALLEY(float& F, float& P) {
    const ValleyBlock& v = VALLEY_BLOCK;
    P = 0.0f;
    if (v.WIDTH == 0.0f || F < PROFILE_MODEL_BLOCK.FZSTART) return;
    const int64_t n = step_count(v.WIDTH, 0.01f);
    bool restart = true;
    while (restart) {
        restart = false;
        P = 0.0f;
        float s_prev = 0.0f;
        float g_prev = 0.0f;
        for (int64_t j = 0; j <= n; ++j) {
            const float s = j == n ? v.WIDTH : 0.01f * float(j);
            float ne = 0.0f;
            float fn = 0.0f;
            if (v.HALF_WIDTH1 > 0.0f && s <= v.HALF_WIDTH1) {
                GET_VALLEY_FN_R(v.VALLEY_EXP, v.NE_FVS1, v.HALF_WIDTH1, v.NE_FVM, v.VALLEY_S0, ne, fn, s);
            } else {
                GET_VALLEY_FN_R(v.VALLEY_EXP, v.NE_FVS2, v.HALF_WIDTH2, v.NE_FVM, v.VALLEY_S0, ne, fn, s);
            }
            float fh = 0.0f;
            float ri = 0.0f;
            GET_FHRI(s, fh, ri);
            bool reflects = false;
            const float g = ql_group_index_z(F, fn * fn, fh, reflects);
            if (reflects) {
                // The wave would turn back inside the valley: try a slightly higher frequency.
                const float raised = F + 0.001f;
                F = raised > F ? raised : std::nextafter(F, std::numeric_limits<float>::infinity());
                restart = true;
                break;
            }
            if (j > 0) P = P + 0.5f * (g_prev + g) * (s - s_prev);
            s_prev = s;
            g_prev = g;
        }
    }
    if (P < v.WIDTH) P = v.WIDTH;
}

// Reads A, NCOEF, FSTART, FEND, FSTART2 and VALLEY_BLOCK; sets only its own figure.
void PROFILE_FITTING() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const ValleyBlock& v = VALLEY_BLOCK;
    const float one = 1.0f;
    float slope = 0.0f;  // ds/dt of the profile at its start
    for (int32_t j = 1; j <= p.NCOEF && j <= kMaxCoef; ++j) slope = slope + p.A(j) * DTST(one, j);
    // The valley's ds/dt at its far edge, from ds/d(fN^2) and dt/d(fN^2) = 1/(2 ln(FSTART/FEND) fN^2).
    const float valley_slope = v.VALLEY_EXP_INV * v.HALF_WIDTH2 / (v.FVS2_SQ - v.FVM_SQ) * 2.0f *
                               std::log(p.FSTART / p.FEND) * p.FSTART2;
    profile_fitting_ratio = slope / valley_slope;
}

}  // namespace zyr

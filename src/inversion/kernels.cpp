// Kernel integrals of the virtual range over the profile coefficients.
#include "inversion/kernels.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/group_index.h"
#include "inversion/inversion_tables.h"
#include "inversion/reflection_point.h"

namespace zyr {

namespace {

enum class Mode { O, X, Z };

using GroupIndexFn = void (*)(const float&, const float&, const float&, const float&, const float&, float&);

int coefficient_count() {
    const int n = PROFILE_MODEL_BLOCK.NCOEF;
    return n < 0 ? 0 : (n > kMaxCoef ? kMaxCoef : n);
}

// The sum over the 16 nodes of UG_k DTST(u_k, j)/fN2_k w_k for j = 1..n, u_k the profile variable
// of node k on the band ending at FEND with log-ratio L. The group index and u_k do not depend
// on j and are formed once per node.
void node_sums(GroupIndexFn ug_fn, float F, const Vec<float, 16>& FN2K, float FEND, float L, int n,
               float (&sum)[kMaxCoef]) {
    const RunControlBlock& rc = RUN_CONTROL_BLOCK;
    float ug[16];
    float u[16];
    for (int k = 1; k <= 16; ++k) {
        ug_fn(GL16_NODES(k), F, FN2K(k), rc.TFH(k), rc.RI(k), ug[k - 1]);
        u[k - 1] = std::log(std::sqrt(FN2K(k)) / FEND) / L;
    }
    for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int k = 1; k <= 16; ++k) s = s + ug[k - 1] * (DTST(u[k - 1], j) / FN2K(k)) * GL16_WEIGHTS(k);
        sum[j - 1] = s;
    }
}

// Single-frequency kernel of one mode into DPK(1..NCOEF).
void single_frequency_kernel(Mode mode, float F, Vec<float, kMaxCoef>& DPK) {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const RunControlBlock& rc = RUN_CONTROL_BLOCK;
    const float L = std::log(p.FSTART / p.FEND);
    float fn2_reflect = 0.0f;
    GroupIndexFn ug_fn = GOSUB;
    switch (mode) {
    case Mode::O:
        CAL_FO_TFHR_RIR(F);
        fn2_reflect = F * F;
        break;
    case Mode::X:
        CAL_FX_TFHR_RIR(F);
        fn2_reflect = F > rc.TFHR ? (F - rc.TFHR) * F : 0.0f;
        if (fn2_reflect > p.FEND2) fn2_reflect = p.FEND2;
        ug_fn = GXSUB;
        break;
    case Mode::Z:
        CAL_FZ_TFHR_RIR(F);
        fn2_reflect = (F + rc.TFHR) * F;
        if (fn2_reflect > p.FEND2) fn2_reflect = p.FEND2;
        ug_fn = GZSUB;
        break;
    }
    const float span = fn2_reflect > p.FSTART2 ? fn2_reflect - p.FSTART2 : 0.0f;
    Vec<float, 16> FN2K;
    for (int k = 1; k <= 16; ++k) FN2K(k) = fn2_reflect - span * GL16_NODES_SQ(k);
    CAL_TFH_RI_H(FN2K);
    const int n = coefficient_count();
    float sum[kMaxCoef] = {};
    if (span != 0.0f) node_sums(ug_fn, F, FN2K, p.FEND, L, n, sum);
    for (int j = 1; j <= n; ++j) DPK(j) = sum[j - 1] * span / L;
}

// Row builder of one mode: a row for every slot of FQ inside [lo, hi].
void build_rows(Mat<float, kMaxCoef, kMaxFitPoints>& DP, const Vec<float, kMaxCoef>& DPK, float lo, float hi,
                void (*kernel)(const float&)) {
    for (int i = 1; i <= kMaxFitPoints; ++i)
        for (int j = 1; j <= kMaxCoef; ++j) DP(j, i) = 0.0f;
    for (int i = 1; i <= kMaxFitPoints; ++i) {
        const float f = PROFILE_MODEL_BLOCK.FQ(i);
        if (!(f >= lo && f <= hi)) continue;
        kernel(f);
        const int n = coefficient_count();
        for (int j = 1; j <= n; ++j) DP(j, i) = DPK(j);
    }
}

}  // namespace

// Reads CHEB_DERIV_TABLE; returns row N's polynomial at U by Horner's rule.
float DTST(const float& U, const int32_t& N) {
    float v = CHEB_DERIV_TABLE(N, 1);
    for (int m = 2; m <= N; ++m) v = v * U + CHEB_DERIV_TABLE(N, m);
    return v;
}

// Reads FSTART, FEND, FSTART2, FEND2, NCOEF; sets DPKO, TFHR, RIR, TFH, RI.
void SIKOFK(const float& F) { single_frequency_kernel(Mode::O, F, SENSITIVITY_BLOCK.DPKO); }
// As SIKOFK for the X mode; sets DPKX.
void SIKXFK(const float& F) { single_frequency_kernel(Mode::X, F, SENSITIVITY_BLOCK.DPKX); }
// As SIKOFK for the Z mode; sets DPKZ.
void SIKZFK(const float& F) { single_frequency_kernel(Mode::Z, F, SENSITIVITY_BLOCK.DPKZ); }

// Reads FQ, FSTART, FEND, NCOEF; sets DPO.
void SIKO() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    build_rows(SENSITIVITY_BLOCK.DPO, SENSITIVITY_BLOCK.DPKO, p.FSTART, p.FEND, SIKOFK);
}
// Reads FQ, FXSTART, FXEND, NCOEF; sets DPX.
void SIKX() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    build_rows(SENSITIVITY_BLOCK.DPX, SENSITIVITY_BLOCK.DPKX, p.FXSTART, p.FXEND, SIKXFK);
}
// Reads FQ, FZSTART, FZEND, NCOEF; sets DPZ.
void SIKZ() {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    build_rows(SENSITIVITY_BLOCK.DPZ, SENSITIVITY_BLOCK.DPKZ, p.FZSTART, p.FZEND, SIKZFK);
}

// Reads NCOEF, TFHR, RIR, the accepted profile; sets DPKO(1..10), TFH, RI.
void SIKOP(const float& FS, const float& FM, const float& F) {
    Vec<float, kMaxCoef>& dpk = SENSITIVITY_BLOCK.DPKO;
    for (int j = 1; j <= kMaxCoef; ++j) dpk(j) = 0.0f;
    if (F < FM) return;
    const float L = std::log(FS / FM);
    const float fm2 = FM * FM;
    const float span = fm2 - FS * FS;
    Vec<float, 16> FN2K;
    for (int k = 1; k <= 16; ++k) FN2K(k) = fm2 - span * GL16_NODES_SQ(k);
    CAL_TFH_RI_H(FN2K);
    const int n = coefficient_count();
    float sum[kMaxCoef] = {};
    node_sums(GOSUB, F, FN2K, FM, L, n, sum);
    for (int j = 1; j <= n; ++j) dpk(j) = span * sum[j - 1] / L;
}

}  // namespace zyr

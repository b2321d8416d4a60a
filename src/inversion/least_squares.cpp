// Normal equations, their solution, turning-point count, model ranges and profile extension.
#include "inversion/least_squares.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fortran.h"
#include "inversion/inversion_tables.h"
#include "inversion/kernels.h"

namespace zyr {

namespace {

// Clamps NCOEF to 0..kMaxCoef so every loop over coefficients stays inside the arrays; a negative
// count gives 0 and those loops do nothing.
int coefficient_count() {
    const int n = PROFILE_MODEL_BLOCK.NCOEF;
    return n < 0 ? 0 : (n > kMaxCoef ? kMaxCoef : n);
}

// One mode's share of the fit: its window, measured ranges, valley contributions, kernel rows
// and model ranges.
struct ModeData {
    float lo, hi;
    // R, PC, DP and PP refer into PROFILE_MODEL_BLOCK and SENSITIVITY_BLOCK, so writing PP through
    // a ModeData changes the block itself.
    const Vec<float, kMaxFitPoints>& R;
    const Vec<float, kMaxFitPoints>& PC;
    const Mat<float, kMaxCoef, kMaxFitPoints>& DP;
    Vec<float, kMaxFitPoints>& PP;
};

ModeData o_mode() {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    return {p.FSTART, p.FEND, p.RO, p.PCO_V, SENSITIVITY_BLOCK.DPO, p.PPO};
}
ModeData x_mode() {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    return {p.FXSTART, p.FXEND, p.RX, p.PCX_V, SENSITIVITY_BLOCK.DPX, p.PPX};
}
ModeData z_mode() {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    return {p.FZSTART, p.FZEND, p.RZ, p.PCZ_V, SENSITIVITY_BLOCK.DPZ, p.PPZ};
}

// Both window ends are included; a NaN frequency fails both tests and is never used.
bool inside(float f, const ModeData& m) { return f >= m.lo && f <= m.hi; }

int sign_of(float x) { return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0); }

// 1 when two adjacent signs differ (one of them possibly 0), 0 otherwise.
int sign_change(int x, int y) {
    // Worked: (1, -1) gives 2/2 = 1, (1, 0) gives 1/1 = 1, (1, 1) gives 0/2 = 0, and (0, 0) gives
    // 0 without dividing.
    const int d = std::abs(x) + std::abs(y);
    return d > 0 ? std::abs(x - y) / d : 0;
}

// Model ranges of one mode: a row for every slot inside the window, up to the first slot
// above it.
void recal_pp(const ModeData& m, void (*kernel)(const float&), const Vec<float, kMaxCoef>& DPK) {
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    // Every slot is cleared first, so slots outside the window, or after the stop below, read 0.
    for (int i = 1; i <= kMaxFitPoints; ++i) m.PP(i) = 0.0f;
    const int n = coefficient_count();
    for (int i = 1; i <= kMaxFitPoints; ++i) {
        const float f = p.FQ(i);
        if (!(f >= m.lo)) continue;
        // The scan stops at the first slot above hi; later slots keep 0 even if their frequency
        // lies inside the window.
        if (f > m.hi) break;
        // The kernel refills DPK, the vector passed in, so s is the sum of A(j) times DPK(j) for
        // this frequency.
        kernel(f);
        float s = 0.0f;
        for (int j = 1; j <= n; ++j) s = s + p.A(j) * DPK(j);
        m.PP(i) = s;
    }
}

}  // namespace

// Reads NCOEF, FQ, windows, ranges, valley contributions, DPO/DPX/DPZ; sets C.
void ESTAB(NormalMatrix& C) {
    // Clears the whole 10 x 11 matrix, including columns past NCOEF + 1.
    for (int j = 1; j <= 11; ++j)
        for (int i = 1; i <= 10; ++i) C(i, j) = 0.0f;
    const ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const int n = coefficient_count();
    const ModeData modes[3] = {o_mode(), x_mode(), z_mode()};
    for (int k = 1; k <= n; ++k) {
        // Only entries with j >= k are summed; the loop below mirrors them.
        for (int j = k; j <= n; ++j) {
            for (const ModeData& m : modes) {
                for (int i = 1; i <= kMaxFitPoints; ++i) {
                    // A point is used only inside its mode's window and with a measured range
                    // above 0; a NaN range is also skipped.
                    if (!inside(p.FQ(i), m) || !(m.R(i) > 0.0f)) continue;
                    C(k, j) = C(k, j) + m.DP(k, i) * m.DP(j, i);
                }
            }
        }
        // C(j, k) for j < k was summed in row j's pass, so row k gets its lower part from those
        // rows and C becomes symmetric.
        for (int j = 1; j <= k; ++j) C(k, j) = C(j, k);
        for (const ModeData& m : modes) {
            for (int i = 1; i <= kMaxFitPoints; ++i) {
                if (!inside(p.FQ(i), m) || !(m.R(i) > 0.0f)) continue;
                // The right-hand side uses the measured range minus the valley contribution PC.
                C(k, n + 1) = C(k, n + 1) + (m.R(i) - m.PC(i)) * m.DP(k, i);
            }
        }
    }
}

// Reads C, N, RSV; sets AV(1..N), RMV and overwrites C.
void EQUTN(NormalMatrix& C, int32_t N, Vec<float, 10>& AV, float RSV, float& RMV) {
    // Row and column permutations; entry N + 1 is never swapped, so the right-hand side stays in
    // column N + 1.
    int IR[11];
    int IC[11];
    for (int i = 1; i <= N + 1; ++i) {
        IR[i - 1] = i;
        IC[i - 1] = i;
    }
    auto ir = [&](int i) -> int& { return IR[i - 1]; };
    auto ic = [&](int i) -> int& { return IC[i - 1]; };
    for (int s = 1; s <= N; ++s) {
        float big = 0.0f;
        int rs = 0;
        int ws = 0;
        for (int r = s; r <= N; ++r) {
            for (int w = s; w <= N; ++w) {
                const float a = std::fabs(C(ir(r), ic(w)));
                if (a > big) {
                    big = a;
                    rs = r;
                    ws = w;
                }
            }
        }
        // A largest remaining entry of 0 (or NaN) means the system is singular; AV(1) and RMV
        // become 0 and the loop ends early.
        if (!(big > 0.0f)) {
            AV(1) = 0.0f;
            RMV = 0.0f;
            return;
        }
        int tmp = ir(s);
        ir(s) = ir(rs);
        ir(rs) = tmp;
        tmp = ic(s);
        ic(s) = ic(ws);
        ic(ws) = tmp;
        const int p = ir(s);
        const int q = ic(s);
        const float v = C(p, q);
        // Worked with N = 1: C(1,1) = 2 and C(1,2) = 6 become 1 and 3, so AV(1) = 3 and RMV = RSV
        // - 3.
        for (int w = s; w <= N + 1; ++w) C(p, ic(w)) = C(p, ic(w)) / v;
        // Every other row is cleared in column q, not only later rows, so at the end each pivot
        // row holds its unknown directly.
        for (int m = 1; m <= N; ++m) {
            if (m == p) continue;
            const float f = C(m, q);
            for (int w = s; w <= N + 1; ++w) C(m, ic(w)) = C(m, ic(w)) - f * C(p, ic(w));
        }
    }
    // Row ir(s) solves for unknown ic(s), which undoes both permutations.
    for (int s = 1; s <= N; ++s) AV(ic(s)) = C(ir(s), N + 1);
    RMV = RSV;
    for (int j = 1; j <= N; ++j) RMV = RMV - AV(j);
}

// Reads NCOEF, A, CHEB_DERIV_TABLE; sets ROOT.
void CHECKH(int32_t& ROOT) {
    ROOT = 0;
    const int n = coefficient_count();
    if (n <= 1) return;
    const Vec<float, kMaxCoef>& A = PROFILE_MODEL_BLOCK.A;
    // Members of the sequence, coefficients of t^0, t^1, ... (at most n + 1 members).
    float S[kMaxCoef + 2][kMaxCoef] = {};
    for (int I = 1; I <= n; ++I) {
        float c = 0.0f;
        // This is the table DTST evaluates: row K, entry K - I + 1 holds the coefficient of
        // t^(I-1), collected from every basis function K >= I.
        for (int K = I; K <= n; ++K) c = c + A(K) * CHEB_DERIV_TABLE(K, K - I + 1);
        S[0][I - 1] = c;
    }
    for (int I = 1; I <= n - 1; ++I) S[1][I - 1] = float(I) * S[0][I];
    int la = n;
    int lb = n - 1;
    int a = 1, b = 2, c = 3;
    // Each new member is the negated remainder of dividing the member two back by the last one; la
    // and lb are lengths (degree + 1), and the chain ends when the divisor is a constant.
    while (lb > 1) {
        float* mc = S[c - 1];
        const float* mb = S[b - 1];
        for (int I = 1; I <= la; ++I) mc[I - 1] = S[a - 1][I - 1];
        do {
            // A zero leading divisor coefficient gives a zero quotient step, so the loop still
            // ends because the length shrinks.
            const float q = mb[lb - 1] != 0.0f ? mc[la - 1] / mb[lb - 1] : 0.0f;
            mc[la - 1] = 0.0f;
            for (int I = 1; I <= lb - 1; ++I) mc[I + la - lb - 1] = mc[I + la - lb - 1] - q * mb[I - 1];
            int top = 1;
            // The remainder's length is trimmed to its highest nonzero coefficient; an all-zero
            // remainder gets length 1.
            for (int I = la - 1; I >= 1; --I) {
                if (mc[I - 1] != 0.0f) {
                    top = I;
                    break;
                }
            }
            la = top;
        } while (la >= lb);
        for (int I = 1; I <= la; ++I) mc[I - 1] = -mc[I - 1];
        const int rem = la;
        la = lb;
        lb = rem;
        a = b;
        b = c;
        c = c + 1;
    }
    const int members = c - 1;
    int changes0 = 0;
    int changes1 = 0;
    int prev0 = 0, prev1 = 0;
    // Signs at t = 0 come from the constant term and signs at t = 1 from the sum of all
    // coefficients.
    for (int K = 1; K <= members; ++K) {
        float sum = 0.0f;
        for (int I = 1; I <= kMaxCoef; ++I) sum = sum + S[K - 1][I - 1];
        const int s0 = sign_of(S[K - 1][0]);
        const int s1 = sign_of(sum);
        if (K > 1) {
            changes0 += sign_change(prev0, s0);
            changes1 += sign_change(prev1, s1);
        }
        prev0 = s0;
        prev1 = s1;
    }
    // Worked: signs +, -, + at t = 0 (two changes) and +, +, + at t = 1 (none) give ROOT = 2.
    ROOT = changes0 - changes1;
}

// Reads DUCT_MODE, NCOEF, A, FQ, FSTART, FEND; sets PPO (not on a ducted trace).
void RECAL_PPO() {
    // On a ducted trace PPO keeps its earlier values.
    if (RUN_CONTROL_BLOCK.DUCT_MODE > 0) return;
    recal_pp(o_mode(), SIKOFK, SENSITIVITY_BLOCK.DPKO);
}
// Reads NCOEF, A, FQ, FXSTART, FXEND; sets PPX.
void RECAL_PPX() { recal_pp(x_mode(), SIKXFK, SENSITIVITY_BLOCK.DPKX); }
// Reads NCOEF, A, FQ, FZSTART, FZEND; sets PPZ.
void RECAL_PPZ() { recal_pp(z_mode(), SIKZFK, SENSITIVITY_BLOCK.DPKZ); }

// Reads FQ, windows, RO/RX/RZ, PPO/PPX/PPZ, PCO_V/PCX_V/PCZ_V; sets ERR_PER_POINT.
void CAL_ERR_PER_POINT() {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    float err = 0.0f;
    int count = 0;
    for (const ModeData& m : {o_mode(), x_mode(), z_mode()}) {
        for (int i = 1; i <= kMaxFitPoints; ++i) {
            const float f = p.FQ(i);
            if (!(f >= m.lo)) continue;
            if (f > m.hi) break;
            if (m.R(i) > 0.0f) {
                // The residual is the measured range minus the model range and the valley
                // contribution, as in the right-hand side of ESTAB.
                err = err + std::fabs(m.R(i) - m.PP(i) - m.PC(i));
                count = count + 1;
            }
        }
    }
    // Without a used point there is no residual to average: 0 rather than 0/0.
    p.ERR_PER_POINT = count > 0 ? err / float(count) : 0.0f;
}

// Reads CHEB_TO_POWER, POWER_TO_CHEB; sets ANEW(1..N).
void EXTEND_PROFILE(const float& FS, const float& FM, const int32_t& N, const Vec<float, 10>& AV,
                    const float& FNEW, Vec<float, 10>& ANEW) {
    const int n = N < 0 ? 0 : (N > kMaxCoef ? kMaxCoef : N);
    const double fs = FS, fm = FM, fnew = FNEW;
    // Worked: FS = 4, FM = 8 and FNEW = 2 give ln(0.25) / ln(0.5) = 2.
    const double rho = std::log(fnew / fm) / std::log(fs / fm);
    double M1[kMaxCoef][kMaxCoef];
    double M2[kMaxCoef][kMaxCoef];
    for (int r = 1; r <= kMaxCoef; ++r) {
        // rho^r is rounded to float before it scales row r of CHEB_TO_POWER.
        const float rho_r = float(ipow(rho, r));
        for (int m = 1; m <= kMaxCoef; ++m) M1[r - 1][m - 1] = double(CHEB_TO_POWER(r, m)) * double(rho_r);
    }
    double divisor = 1.0;
    for (int r = 1; r <= kMaxCoef; ++r) {
        // The divisor runs 1, 2, 8, 32, ... for r = 1, 2, 3, 4.
        if (r == 2) divisor = 2.0;
        if (r > 2) divisor = divisor * 4.0;
        for (int k = 1; k <= kMaxCoef; ++k) M2[k - 1][r - 1] = double(POWER_TO_CHEB(k, r)) / divisor;
    }
    double M3[kMaxCoef][kMaxCoef];
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            // M3 = M2 * M1 limited to n x n; multiplying AV by it gives ANEW.
            for (int k = 1; k <= n; ++k) s = s + M2[i - 1][k - 1] * M1[k - 1][j - 1];
            M3[i - 1][j - 1] = s;
        }
    }
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= n; ++j) s = s + M3[i - 1][j - 1] * double(AV(j));
        ANEW(i) = float(s);
    }
}

}  // namespace zyr

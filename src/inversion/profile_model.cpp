// The profile model, its accepted copy, the valley law, and two stand-alone profile fits.
#include "inversion/profile_model.h"

#include <cmath>
#include <string>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fformat.h"
#include "common/textfile.h"
#include "inversion/least_squares.h"
#include "run/output_names.h"

namespace zyr {

namespace {
int clamp_ncoef(int n) { return n < 0 ? 0 : (n > kMaxCoef ? kMaxCoef : n); }
}  // namespace

// Evaluates the Chebyshev series of a profile at FN, extrapolating outside the band.
float profile_series(int N, float FS, float FM, float RMV, const Vec<float, 10>& AV, float FN) {
    const int n = clamp_ncoef(N);
    const float t = std::log(FN / FM) / std::log(FS / FM);
    const float x = 2.0f * t - 1.0f;
    float T[kMaxCoef];
    T[0] = 1.0f;
    T[1] = x;
    for (int i = 3; i <= n; ++i) T[i - 1] = 2.0f * x * T[i - 2] - T[i - 3];
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) sum = sum + AV(i) * T[i - 1];
    return RMV + t * sum;
}

// Reads its arguments only; R = 0 outside FS..FM.
void GET_FN_R(int32_t N, float FS, float FM, float RMV, const Vec<float, 10>& AV, float FN, float& R) {
    R = 0.0f;
    if (FN < FS) return;
    if (FN > FM) return;
    R = profile_series(N, FS, FM, RMV, AV, FN);
}

// Reads its arguments only; the density rises from NEB at S0 by the power law of |R - S0|.
void GET_VALLEY_FN_R(float P, float NEE, float W, float NEB, float S0, float& NE, float& FN, float R) {
    if (NEE == NEB) {
        NE = NEB;
    } else {
        NE = NEB + (NEE - NEB) * std::pow(std::fabs(R - S0) / W, P);
    }
    FN = std::sqrt(NE / 0.01238f);
}

namespace {
// Calls visit(working value, its copy) for each value the accepted copy keeps: the profile's
// fields, its first NCOEF coefficients (NCOEF goes first, so both sides count alike) and the
// end gyrofrequencies and angles. One list serves both directions.
template <class F>
void for_each_effect_parameter(F&& visit) {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    EffectParameters& e = EFFECT_PARAMETERS;
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    visit(p.FSTART, e.FSTART_EFF);
    visit(p.FEND, e.FEND_EFF);
    visit(p.FSTART2, e.FSTART2_EFF);
    visit(p.FXSTART, e.FXSTART_EFF);
    visit(p.FXEND, e.FXEND_EFF);
    visit(p.FZSTART, e.FZSTART_EFF);
    visit(p.FZEND, e.FZEND_EFF);
    visit(p.RS, e.RS_EFF);
    visit(p.RM, e.RM_EFF);
    visit(p.NCOEF, e.NCOEF_EFF);
    for (int i = 1; i <= clamp_ncoef(p.NCOEF); ++i) visit(p.A(i), e.A_EFF(i));
    visit(rc.FHSTART, e.FHSTART_EFF);
    visit(rc.FHEND, e.FHEND_EFF);
    visit(rc.RISTART, e.RISTART_EFF);
    visit(rc.RIEND, e.RIEND_EFF);
}
}  // namespace

// Reads PROFILE_MODEL_BLOCK, FHSTART, FHEND, RISTART, RIEND; sets EFFECT_PARAMETERS
// (copies of A beyond NCOEF keep their values).
void SET_EFFECT_PARAMETERS() {
    for_each_effect_parameter([](const auto& working, auto& copy) { copy = working; });
}

// Reads EFFECT_PARAMETERS; sets the working profile fields and the end gyrofrequencies and
// angles back from the accepted copy.
void GET_EFFECT_PARAMETERS() {
    for_each_effect_parameter([](auto& working, const auto& copy) { working = copy; });
}

namespace {
// The profile-row layout of the ".PRO" file.
constexpr const char* kProfileRow = "(11F8.3,3F9.3,F10.3)";

bool read_profile_row(const std::string& line, float (&v)[15]) {
    return read_fields(line, kProfileRow, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                       v[9], v[10], v[11], v[12], v[13], v[14]) == 0;
}

// Working values of the tabulated fit persist between calls, as every routine's do.
float fit_sumt[20];             // sum of t^k, k = 1..20
float fit_sumr[10];             // sum of t^i (R - RM), i = 1..10
Mat<float, 10, 11> fit_matrix;  // the bordered normal system
Vec<float, 10> fit_x;           // its solution: the power coefficients and the multiplier
}  // namespace

// Reads "TEMP.PRO" (header: NCOEF, FSTART, FEND, RS, RM; then profile rows) and HALF_WIDTH1,
// FVM; writes "TEMP.TMP"; sets NCOEF (at most 9), RS = HALF_WIDTH1, A(1..10).
void FIT_PROFILE() {
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    const ValleyBlock& v = VALLEY_BLOCK;
    TextFile file;
    if (!file.open("TEMP.PRO", TextFile::Mode::CreateOrOpen)) return;
    std::string line;
    // A file without a readable header holds no profile to fit.
    if (!file.read_line(line) ||
        read_fields(line, "(I4,4F12.6)", p.NCOEF, p.FSTART, p.FEND, p.RS, p.RM) != 0) {
        file.close();
        return;
    }
    const float rm_read = p.RM;
    if (p.NCOEF > 9) p.NCOEF = 9;
    const int n = p.NCOEF < 1 ? 1 : p.NCOEF;

    for (float& s : fit_sumt) s = 0.0f;
    for (float& s : fit_sumr) s = 0.0f;
    const float lnv = std::log(v.FVM / p.FEND);
    float row[15];
    while (file.read_line(line)) {
        if (!read_profile_row(line, row)) break;
        const float r = row[0];
        const float f = row[2];
        if (r <= v.HALF_WIDTH1) continue;
        const float t = std::log(f / p.FEND) / lnv;
        const float dr = r - p.RM;
        float tk = 1.0f;
        for (int k = 1; k <= 20; ++k) {
            tk = tk * t;
            fit_sumt[k - 1] = fit_sumt[k - 1] + tk;
            if (k <= 10) fit_sumr[k - 1] = fit_sumr[k - 1] + tk * dr;
        }
    }
    file.close();

    // Rows 1..n: the normal equations with the multiplier in column n + 1; row n + 1: the
    // constraint sum X = HALF_WIDTH1 - RM.
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 11; ++j) fit_matrix(i, j) = 0.0f;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) fit_matrix(i, j) = fit_sumt[i + j - 1];
        fit_matrix(i, n + 1) = 1.0f;
        fit_matrix(i, n + 2) = fit_sumr[i - 1];
        fit_matrix(n + 1, i) = 1.0f;
    }
    fit_matrix(n + 1, n + 2) = v.HALF_WIDTH1 - p.RM;

    TextFile out;
    const bool listing = out.open("TEMP.TMP", TextFile::Mode::Replace);
    if (listing) {
        for (int k = 0; k < 30; k += 5) {
            const float* s = k < 20 ? &fit_sumt[k] : &fit_sumr[k - 20];
            out.writef("(5F9.3)", s[0], s[1], s[2], s[3], s[4]);
        }
        out.blank();
        for (int i = 1; i <= n + 1; ++i) {
            std::string rec;
            for (int j = 1; j <= n + 2; ++j) rec += fmt("(F9.3)", fit_matrix(i, j));
            out.write(rec);
        }
        out.blank();
    }
    EQUTN(fit_matrix, n + 1, fit_x, p.RS, p.RM);
    if (listing) {
        std::string rec;
        for (int j = 1; j <= n; ++j) rec += fmt("(F9.3)", fit_x(j));
        out.write(rec);
        out.close();
    }
    p.RM = rm_read;
    p.RS = v.HALF_WIDTH1;
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) sum = sum + fit_x(j);
    const float scale = (p.RS - p.RM) / sum;
    for (int j = 1; j <= n; ++j) fit_x(j) = fit_x(j) * scale;
    for (int j = 1; j <= 10; ++j) p.A(j) = fit_x(j);
}

namespace {
// Kept rows of the smoothing pass persist, as every routine's working values do.
float smooth_dist[500];
float smooth_fn[500];
float smooth_sums[8];  // n, sum x^1..x^4, sum y, x y, x^2 y of a quadratic fit y(x)
}  // namespace

// Reads INPUT_FILE and its ".PRO" file; sets OUT_FILE, LSHELL and INV_LAT. The fit it begins
// has no result.
void SMOOTH_PROFILE() {
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    rc.OUT_FILE = current_output_name(InputOutput::Profile);
    TextFile file;
    if (!file.open(rc.OUT_FILE.view(), TextFile::Mode::MustExist)) return;
    std::string line;
    if (!file.read_line(line) ||
        read_fields(line, "(2F8.3)", SAT_ORBIT_BLOCK.LSHELL, SAT_ORBIT_BLOCK.INV_LAT) != 0) {
        file.close();
        return;
    }
    int kept = 0;
    float row[15];
    for (int i = 0; i < 500 && file.read_line(line); ++i) {
        if (!read_profile_row(line, row)) continue;
        smooth_dist[kept] = row[0];
        smooth_fn[kept] = row[13];
        ++kept;
    }
    file.close();
    for (float& s : smooth_sums) s = 0.0f;
    if (kept > 0) {
        const float x = smooth_dist[0];
        const float y = smooth_fn[0];
        smooth_sums[0] = smooth_sums[0] + 1.0f;
        smooth_sums[1] = smooth_sums[1] + x;
        smooth_sums[2] = smooth_sums[2] + x * x;
        smooth_sums[3] = smooth_sums[3] + x * x * x;
        smooth_sums[4] = smooth_sums[4] + x * x * x * x;
        smooth_sums[5] = smooth_sums[5] + y;
        smooth_sums[6] = smooth_sums[6] + x * y;
        smooth_sums[7] = smooth_sums[7] + x * x * y;
    }
}

}  // namespace zyr

// T01_01 external field model: the entry, the combiner EXTALL and the model's own dipole.
#include <cmath>
#include <string>

#include "common/fformat.h"
#include "common/fortran.h"
#include "common/ftext.h"
#include "field/external_models.h"
#include "field/t01/t01_internal.h"
#include "platform/platform.h"

namespace zyr {

namespace {

// The range notice is given at most once per run, so the flag outlives the call.
bool notice_pending = true;

// Tells the user, once, that the point lies beyond the model's tailward range.
// Reads and clears notice_pending; the computation goes on whatever the answer.
void T01_RANGE_NOTICE(float X) {
    FText<20> xtext;
    xtext = list_fmt(X);
    std::string text = "ATTENTION: THE MODEL IS VALID SUNWARD FROM X=-15 RE ONLY, WHILE YOU ARE TRYING TO USE IT AT X= ";
    text += xtext.trimmed();
    text += ". THE FIELD LINE BEYOND X=-15 RE MAY NOT BE RELIABLE.";
    text += '\0';
    FText<200> message;
    message = text;
    // The NUL closes the text for the notice service; what follows it is never shown.
    std::string_view shown = message.trimmed();
    size_t nul = shown.find('\0');
    if (nul != std::string_view::npos) shown = shown.substr(0, nul);
    user_notice(shown, "WARNING");
    notice_pending = false;
}

}  // namespace

// Given: the parameters (Pdyn nPa, Dst nT, IMF By and Bz nT, G1, G2), the tilt (rad) and a GSM
// position (RE). Returned: the external field (nT, GSM) of the T01_01 model. May give the range
// notice once per run.
void T01_01(int32_t, const Vec<float, 10>& PARMOD, float PS, float X, float Y, float Z, float& BX,
            float& BY, float& BZ) {
    if (X < -20.0f && notice_pending) T01_RANGE_NOTICE(X);

    const double PDYN = PARMOD(1);
    const float dst_scaled = 0.8f * PARMOD(2);  // formed in single precision, as the model does
    const double DST_AST = double(dst_scaled) - 13.0 * std::sqrt(PDYN);
    t01::ExtallFields f;
    t01::EXTALL(0, 0, 0, 0, t01::T01_PARAMS, 43, PDYN, DST_AST, PARMOD(3), PARMOD(4), PARMOD(5),
                PARMOD(6), PS, X, Y, Z, f);
    BX = float(f.total.x);
    BY = float(f.total.y);
    BZ = float(f.total.z);
}

namespace t01 {

namespace {

// Cache of the dipole's tilt: the model evaluates the dipole many times at one tilt.
int dipole_cached = 0;
double dipole_ps = 5.0;
double dipole_sps = 0.0;
double dipole_cps = 0.0;

// Passes of the tilt iteration never needed by a finite point (about a dozen at most); the
// bound keeps a bad position from spinning.
constexpr int max_tilt_passes = 100;

}  // namespace

// Given: tilt PS (rad) and a GSM position (RE). Returned: the model dipole (nT).
// Reads and updates the tilt cache.
void DIPOLE_01(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    if (!(dipole_cached == 1 && std::fabs(PS - dipole_ps) < 1.0E-5)) {
        dipole_sps = std::sin(PS);
        dipole_cps = std::cos(PS);
        dipole_ps = PS;
        dipole_cached = 1;
    }
    const double sps = dipole_sps, cps = dipole_cps;
    const double P = X * X;
    const double U = Z * Z;
    const double V = 3.0 * Z * X;
    const double T = Y * Y;
    const double Q = 30115.0 / ipow(std::sqrt(P + T + U), 5);
    BX = Q * ((T + U - 2.0 * P) * sps - V * cps);
    BY = -3.0 * Y * Q * (X * sps + Z * cps);
    BZ = Q * ((P + T - 2.0 * U) * cps - V * sps);
}

// Given: option flags, the parameter vector A (NTOT values), the drivers and the tilt, and a
// GSM position (RE). Returned: the unit module fields and the total external field.
// Writes T01_HINGE_DISTANCE and T01_WARP_AMPLITUDE always, the other private blocks inside.
void EXTALL(int32_t IOPGEN, int32_t IOPT, int32_t IOPB, int32_t IOPR, const Vec<double, 43>& A,
            int32_t, double PDYN, double DST, double BYIMF, double BZIMF, double G1, double G2,
            double PS, double X, double Y, double Z, ExtallFields& out) {
    constexpr double A0 = 34.586, S0 = 1.1960, X00 = 3.4397, DSIG = 0.003;
    constexpr double DELTADX = 0.0;  // tail shift of mode 2

    const double XAPPA = std::pow(PDYN / 2.0, A(39));
    T01_HINGE_DISTANCE.RH0 = A(40);
    T01_WARP_AMPLITUDE.G = A(41);
    const double XAPPA3 = XAPPA * XAPPA * XAPPA;
    const double XX = X * XAPPA;
    const double YY = Y * XAPPA;
    const double ZZ = Z * XAPPA;

    const double sps = std::sin(PS);
    const double x0 = X00 / XAPPA;
    const double am = A0 / XAPPA;
    const double s0 = S0;

    // IMF clock angle in (0, 2pi]; 0 when there is no transverse IMF.
    double theta = 0.0;
    if (!(BYIMF == 0.0 && BZIMF == 0.0)) {
        theta = std::atan2(BYIMF, BZIMF);
        if (theta <= 0.0) theta = theta + 6.283185307;
    }
    const double ct = std::sin(theta / 2.0);
    const double sh = ct * ct;
    const double fpen = A(24) + A(25) * sh;
    const double oimfx = 0.0;
    const double oimfy = BYIMF * fpen;
    const double oimfz = BZIMF * fpen;

    // Tilt deformation of the position. Continue while the change exceeds the tolerance, so
    // that a NaN change (bad position) stops at once; the pass bound is a second guard.
    const double r = std::sqrt(X * X + Y * Y + Z * Z);
    double xss = X;
    double zss = Z;
    for (int pass = 0; pass < max_tilt_passes; ++pass) {
        const double xsold = xss;
        const double zsold = zss;
        const double zr = zss / r;
        const double rh = T01_HINGE_DISTANCE.RH0 - 5.2 * (zr * zr);
        const double sinpsas = sps / std::pow(1.0 + ipow(r / rh, 3), 0.33333333);
        const double cospsas = std::sqrt(1.0 - sinpsas * sinpsas);
        zss = X * sinpsas + Z * cospsas;
        xss = X * cospsas - Z * sinpsas;
        const double dd = std::fabs(xss - xsold) + std::fabs(zss - zsold);
        if (!(dd > 1.0E-6)) break;
    }

    // Where the point lies with respect to the magnetopause.
    const double rho2 = Y * Y + zss * zss;
    const double asq = am * am;
    double xmxm = am + xss - x0;
    if (xmxm < 0.0) xmxm = 0.0;  // tailward of x0 - am the boundary is a cylinder
    const double axx0 = xmxm * xmxm;
    const double aro = asq + rho2;
    const double sigma = std::sqrt((aro + axx0 + std::sqrt((aro + axx0) * (aro + axx0) - 4.0 * asq * axx0)) /
                                   (2.0 * asq));

    // Modules only strictly inside the outer edge of the boundary layer; a NaN sigma (no
    // pressure, bad position) takes the outside field.
    if (!(sigma < s0 + DSIG)) {
        double qx, qy, qz;
        DIPOLE_01(PS, X, Y, Z, qx, qy, qz);
        out.total = {oimfx - qx, oimfy - qy, oimfz - qz};
        return;
    }

    out.shield = {};
    if (IOPGEN <= 1) {
        double cfx, cfy, cfz;
        SHLCAR3X3_01(XX, YY, ZZ, PS, cfx, cfy, cfz);
        out.shield = {cfx * XAPPA3, cfy * XAPPA3, cfz * XAPPA3};
    }

    out.tail1 = {};
    out.tail2 = {};
    if (IOPGEN == 0 || IOPGEN == 2) {
        T01_TAIL_PARAMS = {A(26) + A(27) * G2, DELTADX, A(28), A(29)};
        DEFORMED(IOPT, PS, XX, YY, ZZ, out.tail1.x, out.tail1.y, out.tail1.z, out.tail2.x,
                 out.tail2.y, out.tail2.z);
    }

    out.r11 = {};
    out.r12 = {};
    out.r21 = {};
    out.r22 = {};
    if (IOPGEN == 0 || IOPGEN == 3) {
        T01_BIRK_SCALES = {A(35) + A(36) * G2, A(37) + A(38) * G2};
        BIRK_TOT(IOPB, PS, XX, YY, ZZ, out.r11, out.r12, out.r21, out.r22);
    }

    out.src = {};
    out.prc = {};
    if (IOPGEN == 0 || IOPGEN == 4) {
        const double phi = 1.5707963 * std::tanh(std::fabs(DST) / A(34));
        double znam = std::fabs(DST);
        if (znam < 20.0) znam = 20.0;
        const double sc_sy = A(30) * std::pow(20.0 / znam, A(31)) * XAPPA;
        const double sc_pr = A(32) * std::pow(20.0 / znam, A(33)) * XAPPA;
        T01_RC_PARAMS = {sc_sy, sc_pr, phi};
        FULL_RC(IOPR, PS, XX, YY, ZZ, out.src.x, out.src.y, out.src.z, out.prc.x, out.prc.y,
                out.prc.z);
    }

    out.imf = {};
    if (IOPGEN == 0 || IOPGEN == 5) out.imf = {0.0, BYIMF, BZIMF};

    // Amplitudes, linear in the drivers.
    const double pdyn_scaled = PDYN / 2.0;
    const double tamp1 = A(2) + A(3) * std::pow(pdyn_scaled, A(42)) + A(4) * G1 + A(5) * DST;
    const double tamp2 = A(6) + A(7) * std::pow(pdyn_scaled, A(43)) + A(8) * G1 + A(9) * DST;
    const double a_src = A(10) + A(11) * DST + A(12) * std::sqrt(PDYN);
    const double a_prc = A(13) + A(14) * DST + A(15) * std::sqrt(PDYN);
    const double a_r11 = A(16) + A(17) * G2;
    const double a_r12 = A(18) + A(19) * G2;
    const double a_r21 = A(20) + A(21) * G2;
    const double a_r22 = A(22) + A(23) * G2;

    auto weighted = [&](double shield, double t1, double t2, double src, double prc, double r11,
                        double r12, double r21, double r22, double imf) {
        return A(1) * shield + tamp1 * t1 + tamp2 * t2 + a_src * src + a_prc * prc + a_r11 * r11 +
               a_r12 * r12 + a_r21 * r21 + a_r22 * r22 + A(24) * imf + A(25) * imf * sh;
    };
    const double bbx = weighted(out.shield.x, out.tail1.x, out.tail2.x, out.src.x, out.prc.x,
                                out.r11.x, out.r12.x, out.r21.x, out.r22.x, out.imf.x);
    const double bby = weighted(out.shield.y, out.tail1.y, out.tail2.y, out.src.y, out.prc.y,
                                out.r11.y, out.r12.y, out.r21.y, out.r22.y, out.imf.y);
    const double bbz = weighted(out.shield.z, out.tail1.z, out.tail2.z, out.src.z, out.prc.z,
                                out.r11.z, out.r12.z, out.r21.z, out.r22.z, out.imf.z);

    if (sigma < s0 - DSIG) {
        out.total = {bbx, bby, bbz};
        return;
    }
    // Boundary layer: blend the inner field with the penetrated IMF.
    const double fint = 0.5 * (1.0 - (sigma - s0) / DSIG);
    const double fext = 0.5 * (1.0 + (sigma - s0) / DSIG);
    double qx, qy, qz;
    DIPOLE_01(PS, X, Y, Z, qx, qy, qz);
    out.total = {(bbx + qx) * fint + oimfx * fext - qx, (bby + qy) * fint + oimfy * fext - qy,
                 (bbz + qz) * fint + oimfz * fext - qz};
}

}  // namespace t01
}  // namespace zyr

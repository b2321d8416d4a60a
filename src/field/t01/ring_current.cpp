// T01_01 ring current: the symmetric ring current and the partial ring current (a symmetric
// part plus a quadrupole part rotated towards dusk), each with its shielding field.
#include <cmath>

#include "common/fortran.h"
#include "field/t01/t01_internal.h"

namespace zyr::t01 {

namespace {

// Near the axis the potentials are interpolated linearly; these are the edge of that region
// (sin theta = 0.01) and its cosine, in double and as the single-precision value.
constexpr double axis_sin = 0.01;
constexpr double axis_cos = 0.99994999875;
constexpr double axis_cos_single = 0.9999499917030334;

// Given: the deformed dipolar coordinates (alpha*, gamma*) and the amplitudes, radii and
// half-thicknesses of two current loops. Returned: the azimuthal vector potential of the pair,
// from complete elliptic integrals.
double two_loop_potential(double alpha_s, double gamma_s, double a1, double a2, double rc1,
                          double d1, double rc2, double d2) {
    const double gamas2 = gamma_s * gamma_s;
    const double alsqh = alpha_s * alpha_s / 2.0;
    const double f = 64.0 / 27.0 * gamas2 + alsqh * alsqh;
    const double q = std::pow(std::sqrt(f) + alsqh, 1.0 / 3.0);
    double c = q - 4.0 * std::pow(gamas2, 1.0 / 3.0) / (3.0 * q);
    if (c < 0.0) c = 0.0;
    const double g = std::sqrt(c * c + 4.0 * std::pow(gamas2, 1.0 / 3.0));
    const double rs = 4.0 / ((std::sqrt(2.0 * g - c) + std::sqrt(c)) * (g + c));
    const double costheta_s = gamma_s * (rs * rs);
    const double sintheta_s = std::sqrt(1.0 - costheta_s * costheta_s);
    const double rhos = rs * sintheta_s;
    const double zs = rs * costheta_s;

    // Single-precision coefficients of the K series, as the model stores them.
    constexpr double c2 = 0.03590092435479164;
    constexpr double c3 = 0.03742563724517822;
    constexpr double c4 = 0.014511962421238422;

    auto loop = [&](double rc, double d) {
        const double p = (rc + rhos) * (rc + rhos) + zs * zs + d * d;
        const double xk2 = 4.0 * rc * rhos / p;
        const double xk = std::sqrt(xk2);
        const double xkrho12 = xk * std::sqrt(rhos);
        const double xk2s = 1.0 - xk2;
        const double dl = std::log(1.0 / xk2s);
        const double elk =
            1.38629436112 + xk2s * (0.09666344259 + xk2s * (c2 + xk2s * (c3 + xk2s * c4))) +
            dl * (0.5 + xk2s * (0.12498593597 +
                                xk2s * (0.06880248576 + xk2s * (0.03328355346 + xk2s * 0.00441787012))));
        const double ele =
            1.0 + xk2s * (0.44325141463 + xk2s * (0.0626060122 + xk2s * (0.04757383546 + xk2s * 0.01736506451))) +
            dl * xk2s * (0.2499836831 + xk2s * (0.09200180037 + xk2s * (0.04069697526 + xk2s * 0.00526449639)));
        return ((1.0 - xk2 * 0.5) * elk - ele) / xkrho12;
    };
    const double aphi1 = loop(rc1, d1);
    const double aphi2 = loop(rc2, d2);
    return a1 * aphi1 + a2 * aphi2;
}

// Given: X, Y, Z in the tilted frame and a potential function. Returned: the field of that
// axisymmetric potential, by central differences (linear form near the axis).
template <class Potential>
void symmetric_field(Potential pot, double X, double Y, double Z, double& BX, double& BY,
                     double& BZ) {
    constexpr double ds = 1.0E-4, drd = 1.0E-4, dr = 5000.0;  // dr = 1/(2 ds)
    const double rho2 = X * X + Y * Y;
    const double r2 = rho2 + Z * Z;
    const double r = std::sqrt(r2);
    const double rp = r + drd;
    const double rm = r - drd;
    const double sint = std::sqrt(rho2) / r;
    const double cost = Z / r;

    if (sint < axis_sin) {
        const double a = pot(r, axis_sin, axis_cos) / axis_sin;
        const double dardr = (rp * pot(rp, axis_sin, axis_cos) - rm * pot(rm, axis_sin, axis_cos)) * dr;
        const double fxy = Z * (2.0 * a - dardr) / (r * r2);
        BX = fxy * X;
        BY = fxy * Y;
        BZ = (2.0 * a * (cost * cost) + dardr * (sint * sint)) / r;
    } else {
        const double theta = std::atan2(sint, cost);
        const double tp = theta + ds;
        const double tm = theta - ds;
        const double sintp = std::sin(tp);
        const double sintm = std::sin(tm);
        const double costp = std::cos(tp);
        const double costm = std::cos(tm);
        const double br = (sintp * pot(r, sintp, costp) - sintm * pot(r, sintm, costm)) / (r * sint) * dr;
        const double bt = (rm * pot(rm, sint, cost) - rp * pot(rp, sint, cost)) / r * dr;
        const double fxy = (br + bt * cost / sint) / r;
        BX = fxy * X;
        BY = fxy * Y;
        BZ = br * cost - bt * sint;
    }
}

}  // namespace

// Given: IOPR (0 both, 1 symmetric, 2 partial), tilt PS, scaled position. Returned: the
// shielded symmetric and partial ring-current fields. Reads T01_RC_PARAMS.
void FULL_RC(int32_t IOPR, double PS, double X, double Y, double Z, double& BXSRC, double& BYSRC,
             double& BZSRC, double& BXPRC, double& BYPRC, double& BZPRC) {
    const double sc_sy = T01_RC_PARAMS.SC_SY;
    const double sc_pr = T01_RC_PARAMS.SC_PR;
    const double phi = T01_RC_PARAMS.PHI;

    double hxsrc, hysrc, hzsrc, hxprc, hyprc, hzprc;
    SRC_PRC(IOPR, sc_sy, sc_pr, phi, PS, X, Y, Z, hxsrc, hysrc, hzsrc, hxprc, hyprc, hzprc);

    double fsx = 0.0, fsy = 0.0, fsz = 0.0;
    if (IOPR == 0 || IOPR == 1) RC_SHIELD(RCSHIELD_SYMMETRIC, PS, sc_sy - 1.0, X, Y, Z, fsx, fsy, fsz);
    double fpx = 0.0, fpy = 0.0, fpz = 0.0;
    if (IOPR == 0 || IOPR == 2) RC_SHIELD(RCSHIELD_PARTIAL, PS, sc_pr - 1.0, X, Y, Z, fpx, fpy, fpz);

    BXSRC = hxsrc + fsx;
    BYSRC = hysrc + fsy;
    BZSRC = hzsrc + fsz;
    BXPRC = hxprc + fpx;
    BYPRC = hyprc + fpy;
    BZPRC = hzprc + fpz;
}

// Given: IOPR, the two scales and the rotation angle PHI of the partial ring current, tilt PS
// and a GSM position. Returned: the unshielded symmetric and partial ring-current fields (GSM).
void SRC_PRC(int32_t IOPR, double SC_SY, double SC_PR, double PHI, double PS, double X, double Y,
             double Z, double& BXSRC, double& BYSRC, double& BZSRC, double& BXPRC, double& BYPRC,
             double& BZPRC) {
    const double cps = std::cos(PS);
    const double sps = std::sin(PS);

    // Solar-magnetic coordinates, then the two scalings.
    const double xt = X * cps - Z * sps;
    const double zt = Z * cps + X * sps;

    const double xts = xt / SC_SY;
    const double yts = Y / SC_SY;
    const double zts = zt / SC_SY;

    const double xta = xt / SC_PR;
    const double yta = Y / SC_PR;
    const double zta = zt / SC_PR;

    double bxsrc = 0.0, bysrc = 0.0, bzsrc = 0.0;
    double bxprcs = 0.0, byprcs = 0.0, bzprcs = 0.0;
    double bxprca = 0.0, byprca = 0.0, bzprca = 0.0;
    if (IOPR <= 1) RC_SYMM(xts, yts, zts, bxsrc, bysrc, bzsrc);
    if (IOPR == 0 || IOPR == 2) PRC_SYMM(xta, yta, zta, bxprcs, byprcs, bzprcs);

    // The quadrupole part is turned towards dusk by PHI about the solar-magnetic Z axis.
    const double cp = std::cos(PHI);
    const double sp = std::sin(PHI);
    const double xr = xta * cp - yta * sp;
    const double yr = xta * sp + yta * cp;
    if (IOPR == 0 || IOPR == 2) PRC_QUAD(xr, yr, zta, bxprca, byprca, bzprca);
    const double bxa_qr = bxprca * cp + byprca * sp;
    const double bya_qr = -bxprca * sp + byprca * cp;

    const double bxprc = bxprcs + bxa_qr;
    const double byprc = byprcs + bya_qr;
    const double bzprc = bzprcs + bzprca;

    BXSRC = bxsrc * cps + bzsrc * sps;
    BYSRC = bysrc;
    BZSRC = bzsrc * cps - bxsrc * sps;

    BXPRC = bxprc * cps + bzprc * sps;
    BYPRC = byprc;
    BZPRC = bzprc * cps - bxprc * sps;
}

// Given: a scaled solar-magnetic position. Returned: the symmetric ring-current field.
void RC_SYMM(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    symmetric_field(AP, X, Y, Z, BX, BY, BZ);
}

// Given: r and the sine and cosine of the colatitude. Returned: the azimuthal vector potential
// of the symmetric ring current (two loops in deformed dipolar coordinates).
double AP(double R, double SINT, double COST) {
    const Vec<double, 17>& C = AP_COEFFS;
    bool prox = false;
    double sint1 = SINT;
    double cost1 = COST;
    if (sint1 < axis_sin) {  // linear interpolation to the axis, finished below
        sint1 = axis_sin;
        cost1 = axis_cos_single;
        prox = true;
    }

    const double alpha = sint1 * sint1 / R;
    const double gamma = cost1 / (R * R);

    const double t1 = (R - C(8)) / C(9);
    const double t2 = (R - C(12)) / C(13);
    const double t3 = (R - C(16)) / C(17);
    const double g1 = cost1 / C(10);
    const double g2 = cost1 / C(14);
    const double arg1 = -(t1 * t1) - g1 * g1;
    const double arg2 = -(t2 * t2) - g2 * g2;
    const double arg3 = -(t3 * t3);
    const double dexp1 = arg1 < -500.0 ? 0.0 : std::exp(arg1);
    const double dexp2 = arg2 < -500.0 ? 0.0 : std::exp(arg2);
    const double dexp3 = arg3 < -500.0 ? 0.0 : std::exp(arg3);

    const double alpha_s = alpha * (1.0 + C(7) * dexp1 + C(11) * dexp2 + C(15) * dexp3);
    const double gamma_s = gamma;

    double a = two_loop_potential(alpha_s, gamma_s, C(1), C(2), C(3), C(4), C(5), C(6));
    if (prox) a = a * SINT / axis_sin;
    return a;
}

// Given: a scaled solar-magnetic position. Returned: the field of the symmetric part of the
// partial ring current.
void PRC_SYMM(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    symmetric_field(APPRC, X, Y, Z, BX, BY, BZ);
}

// Given: r and the sine and cosine of the colatitude. Returned: the azimuthal vector potential
// of the symmetric part of the partial ring current.
double APPRC(double R, double SINT, double COST) {
    const Vec<double, 34>& P = APPRC_PARAMS;
    const double a1 = P(1), a2 = P(2), rrc1 = P(3), dd1 = P(4), rrc2 = P(5), dd2 = P(6);
    const double p1 = P(7), alpha1 = P(8), dal1 = P(9), beta1 = P(10), dg1 = P(11);
    const double p2 = P(12), alpha2 = P(13), dal2 = P(14), beta2 = P(15), dg2 = P(16);
    const double beta3 = P(17), p3 = P(18), alpha3 = P(19), dal3 = P(20), beta4 = P(21);
    const double dg3 = P(22), beta5 = P(23), q0 = P(24), q1 = P(25), alpha4 = P(26);
    const double dal4 = P(27), dg4 = P(28), q2 = P(29), alpha5 = P(30), dal5 = P(31);
    const double dg5 = P(32), beta6 = P(33), beta7 = P(34);

    bool prox = false;
    double sint1 = SINT;
    double cost1 = COST;
    if (sint1 < axis_sin) {
        sint1 = axis_sin;
        cost1 = axis_cos_single;
        prox = true;
    }

    const double alpha = sint1 * sint1 / R;
    const double gamma = cost1 / (R * R);

    const double u1 = (alpha - alpha1) / dal1;
    const double v1 = gamma / dg1;
    const double fa1 = p1 / std::pow(1.0 + u1 * u1, beta1) * std::exp(-(v1 * v1));

    const double u2 = (alpha - alpha2) / dal2;
    const double v2 = gamma / dg2;
    const double fa2 = p2 * (alpha - alpha2) / std::pow(1.0 + u2 * u2, beta2) /
                       std::pow(1.0 + v2 * v2, beta3);

    const double u3 = (alpha - alpha3) / dal3;
    const double v3 = gamma / dg3;
    const double fa3 = p3 * ((alpha - alpha3) * (alpha - alpha3)) / std::pow(1.0 + u3 * u3, beta4) /
                       std::pow(1.0 + v3 * v3, beta5);

    const double alpha_s = alpha * (1.0 + fa1 + fa2 + fa3);

    const double u4 = (alpha - alpha4) / dal4;
    const double v4 = gamma / dg4;
    const double fg1 = q1 * (alpha - alpha4) * std::exp(-(u4 * u4) - v4 * v4);

    const double u5 = (alpha - alpha5) / dal5;
    const double v5 = gamma / dg5;
    const double fg2 = q2 * (alpha - alpha5) / std::pow(1.0 + u5 * u5, beta6) /
                       std::pow(1.0 + v5 * v5, beta7);

    const double gamma_s = gamma * (1.0 + q0 + fg1 + fg2);

    double a = two_loop_potential(alpha_s, gamma_s, a1, a2, rrc1, dd1, rrc2, dd2);
    if (prox) a = a * SINT / axis_sin;
    return a;
}

// Given: a scaled, rotated solar-magnetic position. Returned: the field of the quadrupole part
// of the partial ring current.
void PRC_QUAD(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    constexpr double d = 1.0E-4, dd = 2.0E-4;

    const double rho2 = X * X + Y * Y;
    const double r = std::sqrt(rho2 + Z * Z);
    const double rho = std::sqrt(rho2);
    const double sint = rho / r;
    const double cost = Z / r;
    const double rp = r + d;
    const double rm = r - d;

    if (sint > axis_sin) {
        const double cphi = X / rho;
        const double sphi = Y / rho;
        const double br = BR_PRC_Q(r, sint, cost);
        const double bt = BT_PRC_Q(r, sint, cost);
        const double dbrr = (BR_PRC_Q(rp, sint, cost) - BR_PRC_Q(rm, sint, cost)) / dd;
        const double theta = std::atan2(sint, cost);
        const double tp = theta + d;
        const double tm = theta - d;
        const double dbtt = (BT_PRC_Q(r, std::sin(tp), std::cos(tp)) - BT_PRC_Q(r, std::sin(tm), std::cos(tm))) / dd;
        BX = sint * (br + (br + r * dbrr + dbtt) * (sphi * sphi)) + cost * bt;
        BY = -sint * sphi * cphi * (br + r * dbrr + dbtt);
        BZ = (br * cost - bt * sint) * cphi;
    } else {
        const double st = axis_sin;
        double ct = axis_cos;
        if (Z < 0.0) ct = -ct;
        const double theta = std::atan2(st, ct);
        const double tp = theta + d;
        const double tm = theta - d;
        const double br = BR_PRC_Q(r, st, ct);
        const double bt = BT_PRC_Q(r, st, ct);
        const double dbrr = (BR_PRC_Q(rp, st, ct) - BR_PRC_Q(rm, st, ct)) / dd;
        const double dbtt = (BT_PRC_Q(r, std::sin(tp), std::cos(tp)) - BT_PRC_Q(r, std::sin(tm), std::cos(tm))) / dd;
        const double fcxy = r * dbrr + dbtt;
        const double rst2 = (r * st) * (r * st);
        BX = (br * (X * X + 2.0 * (Y * Y)) + fcxy * (Y * Y)) / rst2 + bt * cost;
        BY = -(br + fcxy) * X * Y / rst2;
        BZ = (br * cost / st - bt) * X / r;
    }
}

// Given: r and the sine and cosine of the colatitude. Returned: the radial field of the
// quadrupole part, a weighted sum of 18 basis functions.
double BR_PRC_Q(double R, double SINT, double COST) {
    const Vec<double, 46>& P = BR_PRC_Q_PARAMS;
    const double xk1 = P(19), al1 = P(20), dal1 = P(21), b1 = P(22), be1 = P(23);
    const double xk2 = P(24), al2 = P(25), dal2 = P(26), b2 = P(27), be2 = P(28);
    const double xk3 = P(29), xk4 = P(30), al3 = P(31), dal3 = P(32), b3 = P(33), be3 = P(34);
    const double al4 = P(35), dal4 = P(36), dg1 = P(37), al5 = P(38), dal5 = P(39), dg2 = P(40);
    const double c1 = P(41), c2 = P(42), c3 = P(43), al6 = P(44), dal6 = P(45), drm = P(46);

    const double sint2 = SINT * SINT;
    const double cost2 = COST * COST;
    const double sc = SINT * COST;
    const double alpha = sint2 / R;
    const double gamma = COST / (R * R);

    double f, fa, fs;
    FFS(alpha, al1, dal1, f, fa, fs);
    const double d1 = sc * std::pow(f, xk1) / (std::pow(R / b1, be1) + 1.0);
    const double d2 = d1 * cost2;

    FFS(alpha, al2, dal2, f, fa, fs);
    const double d3 = sc * std::pow(fs, xk2) / (std::pow(R / b2, be2) + 1.0);
    const double d4 = d3 * cost2;

    FFS(alpha, al3, dal3, f, fa, fs);
    const double d5 = sc * std::pow(alpha, xk3) * std::pow(fs, xk4) / (std::pow(R / b3, be3) + 1.0);
    const double d6 = d5 * cost2;

    const double arga = ((alpha - al4) / dal4) * ((alpha - al4) / dal4) + 1.0;
    const double argg = 1.0 + (gamma / dg1) * (gamma / dg1);
    const double d7 = sc / arga / argg;
    const double d8 = d7 / arga;
    const double d9 = d8 / arga;
    const double d10 = d9 / arga;

    const double argb = ((alpha - al5) / dal5) * ((alpha - al5) / dal5) + 1.0;
    const double argh = 1.0 + (gamma / dg2) * (gamma / dg2);
    const double d11 = sc / argb / argh;
    const double d12 = d11 / argb;
    const double d13 = d12 / argb;
    const double d14 = d13 / argb;

    const double r4 = ipow(R, 4);
    const double d15 = sc / (r4 + ipow(c1, 4));
    const double d16 = sc / (r4 + ipow(c2, 4)) * cost2;
    const double d17 = sc / (r4 + ipow(c3, 4)) * (cost2 * cost2);

    FFS(alpha, al6, dal6, f, fa, fs);
    const double d18 = sc * fs / (1.0 + ((R - 1.2) / drm) * ((R - 1.2) / drm));

    return P(1) * d1 + P(2) * d2 + P(3) * d3 + P(4) * d4 + P(5) * d5 + P(6) * d6 + P(7) * d7 +
           P(8) * d8 + P(9) * d9 + P(10) * d10 + P(11) * d11 + P(12) * d12 + P(13) * d13 +
           P(14) * d14 + P(15) * d15 + P(16) * d16 + P(17) * d17 + P(18) * d18;
}

// Given: r and the sine and cosine of the colatitude. Returned: the colatitude field of the
// quadrupole part, a weighted sum of 17 basis functions.
double BT_PRC_Q(double R, double SINT, double COST) {
    const Vec<double, 41>& P = BT_PRC_Q_PARAMS;
    const double xk1 = P(18), al1 = P(19), dal1 = P(20), b1 = P(21), be1 = P(22);
    const double xk2 = P(23), al2 = P(24), dal2 = P(25), be2 = P(26);
    const double xk3 = P(27), xk4 = P(28), al3 = P(29), dal3 = P(30), b3 = P(31), be3 = P(32);
    const double al4 = P(33), dal4 = P(34), dg1 = P(35), al5 = P(36), dal5 = P(37), dg2 = P(38);
    const double c1 = P(39), c2 = P(40), c3 = P(41);

    const double sint2 = SINT * SINT;
    const double cost2 = COST * COST;
    const double alpha = sint2 / R;
    const double gamma = COST / (R * R);

    double f, fa, fs;
    FFS(alpha, al1, dal1, f, fa, fs);
    const double d1 = std::pow(f, xk1) / (std::pow(R / b1, be1) + 1.0);
    const double d2 = d1 * cost2;

    FFS(alpha, al2, dal2, f, fa, fs);
    const double d3 = std::pow(fa, xk2) / std::pow(R, be2);
    const double d4 = d3 * cost2;

    FFS(alpha, al3, dal3, f, fa, fs);
    const double d5 = std::pow(fs, xk3) * std::pow(alpha, xk4) / (std::pow(R / b3, be3) + 1.0);
    const double d6 = d5 * cost2;

    double fg, fag, fsg;
    FFS(gamma, 0.0, dg1, fg, fag, fsg);
    const double arga = 1.0 + ((alpha - al4) / dal4) * ((alpha - al4) / dal4);
    const double d7 = 1.0 / arga * fsg;
    const double d8 = d7 / arga;
    const double d9 = d8 / arga;
    const double d10 = d9 / arga;

    const double argb = 1.0 + ((alpha - al5) / dal5) * ((alpha - al5) / dal5);
    const double d11 = 1.0 / argb / (1.0 + (gamma / dg2) * (gamma / dg2));
    const double d12 = d11 / argb;
    const double d13 = d12 / argb;
    const double d14 = d13 / argb;

    const double r4 = ipow(R, 4);
    const double d15 = 1.0 / (r4 + c1 * c1);
    const double d16 = cost2 / (r4 + c2 * c2);
    const double d17 = (cost2 * cost2) / (r4 + c3 * c3);

    return P(1) * d1 + P(2) * d2 + P(3) * d3 + P(4) * d4 + P(5) * d5 + P(6) * d6 + P(7) * d7 +
           P(8) * d8 + P(9) * d9 + P(10) * d10 + P(11) * d11 + P(12) * d12 + P(13) * d13 +
           P(14) * d14 + P(15) * d15 + P(16) * d16 + P(17) * d17;
}

// Given: A, the step centre A0 and width DA. Returned: the smooth step functions F, FA, FS.
void FFS(double A, double A0, double DA, double& F, double& FA, double& FS) {
    const double sq1 = std::sqrt((A + A0) * (A + A0) + DA * DA);
    const double sq2 = std::sqrt((A - A0) * (A - A0) + DA * DA);
    FA = 2.0 / (sq1 + sq2);
    F = FA * A;
    FS = 0.5 * (sq1 + sq2) / (sq1 * sq2) * (1.0 - F * F);
}

// Given: a shielding table, tilt PS, the scale offset XSC and a position. Returned: the
// shielding field of a ring current; its harmonics grow with the cube of the scale.
void RC_SHIELD(const Vec<double, 86>& A, double PS, double XSC, double X, double Y, double Z,
               double& BX, double& BY, double& BZ) {
    const double fac_sc = ipow(XSC + 1.0, 3);
    shield_harmonics(A, PS, XSC, fac_sc, X, Y, Z, BX, BY, BZ);
}

}  // namespace zyr::t01

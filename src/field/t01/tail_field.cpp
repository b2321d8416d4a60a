// T01_01 dipole shielding and the two tail modes (bent, warped, current sheet plus shielding).
#include <cmath>

#include "common/fortran.h"
#include "field/t01/t01_internal.h"

namespace zyr::t01 {

// Given: tilt PS, the turn factors T1 and T2 of the two frames and X, Z. Returned: the tilt's
// cosine and sine, 2 cos(PS), and each frame's turn (by PS * T) and position.
ShieldFrames shield_frames(double PS, double T1, double T2, double X, double Z) {
    ShieldFrames f;
    f.cps = std::cos(PS);
    f.sps = std::sin(PS);
    f.s3ps = 2.0 * f.cps;

    const double pst1 = PS * T1;
    const double pst2 = PS * T2;
    f.st1 = std::sin(pst1);
    f.ct1 = std::cos(pst1);
    f.st2 = std::sin(pst2);
    f.ct2 = std::cos(pst2);
    f.x1 = X * f.ct1 - Z * f.st1;
    f.z1 = X * f.st1 + Z * f.ct1;
    f.x2 = X * f.ct2 - Z * f.st2;
    f.z2 = X * f.st2 + Z * f.ct2;
    return f;
}

// Given: scaled position (RE) and tilt PS (rad). Returned: the unit shielding field of the
// Earth's dipole, 18 Cartesian harmonics in two tilted frames.
void SHLCAR3X3_01(double X, double Y, double Z, double PS, double& BX, double& BY, double& BZ) {
    const Vec<double, 50>& A = SHLCAR3X3_COEFFS;
    const auto [cps, sps, s3ps, st1, ct1, st2, ct2, x1, z1, x2, z2] = shield_frames(PS, A(49), A(50), X, Z);

    int l = 0;
    double gx = 0.0, gy = 0.0, gz = 0.0;

    // The z harmonics of each sum depend on k only: evaluate them once.
    double czr_k[4], szr_k[4], czs_k[4], szs_k[4];
    for (int k = 1; k <= 3; ++k) {
        czr_k[k] = std::cos(z1 / A(39 + k));
        szr_k[k] = std::sin(z1 / A(39 + k));
        czs_k[k] = std::cos(z2 / A(45 + k));
        szs_k[k] = std::sin(z2 / A(45 + k));
    }

    for (int i = 1; i <= 3; ++i) {
        const double p = A(36 + i);
        const double cyp = std::cos(Y / p);
        const double syp = std::sin(Y / p);
        for (int k = 1; k <= 3; ++k) {
            const double r = A(39 + k);
            const double sqpr = std::sqrt(1.0 / (p * p) + 1.0 / (r * r));
            const double czr = czr_k[k];
            const double szr = szr_k[k];
            const double expr = std::exp(sqpr * x1);
            double fx, hy, fz;
            if (k < 3) {
                fx = -sqpr * expr * cyp * szr;
                hy = expr / p * syp * szr;
                fz = -expr * cyp / r * czr;
            } else {
                fx = -expr * cyp * (sqpr * z1 * czr + szr / r * (x1 + 1.0 / sqpr));
                hy = expr / p * syp * (z1 * czr + x1 / r * szr / sqpr);
                fz = -expr * cyp * (czr * (1.0 + x1 / (r * r) / sqpr) - z1 / r * szr);
            }
            const double hx = fx * ct1 + fz * st1;
            const double hz = -fx * st1 + fz * ct1;
            l = l + 1;
            const double an = A(2 * l - 1) + A(2 * l) * cps;
            gx = gx + an * hx;
            gy = gy + an * hy;
            gz = gz + an * hz;
        }
    }

    for (int i = 1; i <= 3; ++i) {
        const double q = A(42 + i);
        const double cyq = std::cos(Y / q);
        const double syq = std::sin(Y / q);
        for (int k = 1; k <= 3; ++k) {
            const double s = A(45 + k);
            const double sqqs = std::sqrt(1.0 / (q * q) + 1.0 / (s * s));
            const double czs = czs_k[k];
            const double szs = szs_k[k];
            const double exqs = std::exp(sqqs * x2);
            const double fx = -sqqs * exqs * cyq * czs * sps;
            const double hy = exqs / q * syq * czs * sps;
            const double fz = exqs * cyq / s * szs * sps;
            const double hx = fx * ct2 + fz * st2;
            const double hz = -fx * st2 + fz * ct2;
            l = l + 1;
            const double an = A(2 * l - 1) + A(2 * l) * s3ps;
            gx = gx + an * hx;
            gy = gy + an * hy;
            gz = gz + an * hz;
        }
    }
    BX = gx;
    BY = gy;
    BZ = gz;
}

// Given: mode selector IOPT, tilt PS, scaled position. Returned: the two unit tail modes, bent
// with the tilt about the hinge. Reads T01_HINGE_DISTANCE.
void DEFORMED(int32_t IOPT, double PS, double X, double Y, double Z, double& BX1, double& BY1,
              double& BZ1, double& BX2, double& BY2, double& BZ2) {
    constexpr double rh2 = -5.2;
    constexpr int ieps = 3;

    const double sps = std::sin(PS);
    const double r2 = X * X + Y * Y + Z * Z;
    const double r = std::sqrt(r2);
    const double zr = Z / r;
    const double rh = T01_HINGE_DISTANCE.RH0 + rh2 * (zr * zr);
    const double drhdr = -zr / r * 2.0 * rh2 * zr;
    const double drhdz = 2.0 * rh2 * zr / r;

    const double rrh = r / rh;
    const double f = 1.0 / std::pow(1.0 + ipow(rrh, ieps), 1.0 / ieps);
    const double dfdr = -(rrh * rrh) * ipow(f, ieps + 1) / rh;
    const double dfdrh = -rrh * dfdr;

    const double spsas = sps * f;
    const double cpsas = std::sqrt(1.0 - spsas * spsas);
    const double xas = X * cpsas - Z * spsas;
    const double zas = X * spsas + Z * cpsas;

    const double facps = sps / cpsas * (dfdr + dfdrh * drhdr) / r;
    const double psasx = facps * X;
    const double psasy = facps * Y;
    const double psasz = facps * Z + sps / cpsas * dfdrh * drhdz;

    const double dxasdx = cpsas - zas * psasx;
    const double dxasdy = -zas * psasy;
    const double dxasdz = -spsas - zas * psasz;
    const double dzasdx = spsas + xas * psasx;
    const double dzasdy = xas * psasy;
    const double dzasdz = cpsas + xas * psasz;
    const double fac1 = dxasdz * dzasdy - dxasdy * dzasdz;
    const double fac2 = dxasdx * dzasdz - dxasdz * dzasdx;
    const double fac3 = dzasdx * dxasdy - dxasdx * dzasdy;

    double bxas1, byas1, bzas1, bxas2, byas2, bzas2;
    WARPED(IOPT, PS, xas, Y, zas, bxas1, byas1, bzas1, bxas2, byas2, bzas2);

    BX1 = bxas1 * dzasdz - bzas1 * dxasdz + byas1 * fac1;
    BY1 = byas1 * fac2;
    BZ1 = bzas1 * dxasdx - bxas1 * dzasdx + byas1 * fac3;

    BX2 = bxas2 * dzasdz - bzas2 * dxasdz + byas2 * fac1;
    BY2 = byas2 * fac2;
    BZ2 = bzas2 * dxasdx - bxas2 * dzasdx + byas2 * fac3;
}

// Given: mode selector IOPT, tilt PS, position in the bent frame. Returned: the two unit tail
// modes, warped across the tail. Reads T01_WARP_AMPLITUDE.
void WARPED(int32_t IOPT, double PS, double X, double Y, double Z, double& BX1, double& BY1,
            double& BZ1, double& BX2, double& BY2, double& BZ2) {
    const double xl = 20.0;  // length of the warp

    const double G = T01_WARP_AMPLITUDE.G;
    const double sps = std::sin(PS);
    const double rho2 = Y * Y + Z * Z;
    const double rho = std::sqrt(rho2);

    double phi, cphi, sphi;
    if (Y == 0.0 && Z == 0.0) {
        phi = 0.0;
        cphi = 1.0;
        sphi = 0.0;
    } else {
        phi = std::atan2(Z, Y);
        cphi = Y / rho;
        sphi = Z / rho;
    }

    const double xl4 = ipow(xl, 4);
    const double rho4 = ipow(rho, 4);
    const double rr4l4 = rho / (rho4 + xl4);
    const double F = phi + G * rho2 * rr4l4 * cphi * sps;
    const double dfdphi = 1.0 - G * rho2 * rr4l4 * sphi * sps;
    const double dfdrho = G * (rr4l4 * rr4l4) * (3.0 * xl4 - rho4) * cphi * sps;

    const double cf = std::cos(F);
    const double sf = std::sin(F);
    const double yas = rho * cf;
    const double zas = rho * sf;

    double bx_as1, by_as1, bz_as1, bx_as2, by_as2, bz_as2;
    UNWARPED(IOPT, X, yas, zas, bx_as1, by_as1, bz_as1, bx_as2, by_as2, bz_as2);

    auto unwarp = [&](double bx, double by, double bz, double& OX, double& OY, double& OZ) {
        const double brho_as = by * cf + bz * sf;
        const double bphi_as = -by * sf + bz * cf;
        const double brho_s = brho_as * dfdphi;
        const double bphi_s = bphi_as - rho * brho_as * dfdrho;
        OX = bx * dfdphi;
        OY = brho_s * cphi - bphi_s * sphi;
        OZ = brho_s * sphi + bphi_s * cphi;
    };
    unwarp(bx_as1, by_as1, bz_as1, BX1, BY1, BZ1);
    unwarp(bx_as2, by_as2, bz_as2, BX2, BY2, BZ2);
}

// Given: mode selector IOPT and position in the warped frame. Returned: each tail mode as its
// current sheet plus shielding field (the mode not asked for is 0). Reads T01_TAIL_PARAMS.
void UNWARPED(int32_t IOPT, double X, double Y, double Z, double& BX1, double& BY1, double& BZ1,
              double& BX2, double& BY2, double& BZ2) {
    // Per mode: sunward thickness increase, scale, x shift and reference x.
    constexpr double deltadx1 = 1.0, alpha1 = 1.1, xshift1 = 6.0;
    constexpr double deltadx2 = 0.0, alpha2 = 0.25, xshift2 = 4.0;
    constexpr double xm1 = -12.0, xm2 = -12.0;

    const double D0 = T01_TAIL_PARAMS.D0;
    const double deltady = T01_TAIL_PARAMS.DELTADY;

    // One mode: its sheet, scaled by alpha about xm, plus its shielding field.
    auto mode = [&](double dshift, double deltadx, double alpha, double xshift, double xm,
                    const Vec<double, 60>& shield, double& BX, double& BY, double& BZ) {
        const double xsc = (X - xshift - dshift) * alpha - xm * (alpha - 1.0);
        const double ysc = Y * alpha;
        const double zsc = Z * alpha;
        const double d0sc = D0 * alpha;
        double fx, fy, fz, hx, hy, hz;
        TAILDISK01(d0sc, deltadx, deltady, xsc, ysc, zsc, fx, fy, fz);
        SHLCAR5X5(shield, X, Y, Z, dshift, hx, hy, hz);
        BX = fx + hx;
        BY = fy + hy;
        BZ = fz + hz;
    };

    if (IOPT != 2)
        mode(T01_TAIL_PARAMS.shift_mode1, deltadx1, alpha1, xshift1, xm1, TAIL_SHIELD_1, BX1, BY1, BZ1);
    else
        BX1 = BY1 = BZ1 = 0.0;

    if (IOPT != 1)
        mode(T01_TAIL_PARAMS.shift_mode2, deltadx2, alpha2, xshift2, xm2, TAIL_SHIELD_2, BX2, BY2, BZ2);
    else
        BX2 = BY2 = BZ2 = 0.0;
}

// Given: sheet half-thickness D0, its sunward and flankward increases, and a position.
// Returned: the field of the disk-shaped tail current sheet (five terms).
void TAILDISK01(double D0, double DELTADX, double DELTADY, double X, double Y, double Z,
                double& BX, double& BY, double& BZ) {
    const double rho = std::sqrt(X * X + Y * Y);
    const double drhodx = X / rho;
    const double drhody = Y / rho;

    const double dex = std::exp(X / 7.0);
    const double d = D0 + DELTADY * ((Y / 20.0) * (Y / 20.0)) + DELTADX * dex;
    const double dddy = DELTADY * Y * 0.005;
    const double dddx = DELTADX / 7.0 * dex;

    const double dzeta = std::sqrt(Z * Z + d * d);
    const double ddzetadx = d * dddx / dzeta;
    const double ddzetady = d * dddy / dzeta;
    const double ddzetadz = Z / dzeta;

    double dbx = 0.0, dby = 0.0, dbz = 0.0;
    for (int i = 1; i <= 5; ++i) {
        const double bi = TAILDISK_B(i);
        const double ci = TAILDISK_C(i);

        const double s1 = std::sqrt((rho + bi) * (rho + bi) + (dzeta + ci) * (dzeta + ci));
        const double s2 = std::sqrt((rho - bi) * (rho - bi) + (dzeta + ci) * (dzeta + ci));

        const double ds1drho = (rho + bi) / s1;
        const double ds2drho = (rho - bi) / s2;
        const double ds1ddz = (dzeta + ci) / s1;
        const double ds2ddz = (dzeta + ci) / s2;

        const double ds1dx = ds1drho * drhodx + ds1ddz * ddzetadx;
        const double ds1dy = ds1drho * drhody + ds1ddz * ddzetady;
        const double ds1dz = ds1ddz * ddzetadz;
        const double ds2dx = ds2drho * drhodx + ds2ddz * ddzetadx;
        const double ds2dy = ds2drho * drhody + ds2ddz * ddzetady;
        const double ds2dz = ds2ddz * ddzetadz;

        const double s1ts2 = s1 * s2;
        const double s1ps2 = s1 + s2;
        const double s1ps2sq = s1ps2 * s1ps2;
        const double fac1 = std::sqrt(s1ps2sq - (2.0 * bi) * (2.0 * bi));
        const double as = fac1 / (s1ts2 * s1ps2sq);
        const double dasds1 = (1.0 / (fac1 * s2) - as / s1ps2 * (s2 * s2 + s1 * (3.0 * s1 + 4.0 * s2))) /
                              (s1 * s1ps2);
        const double dasds2 = (1.0 / (fac1 * s1) - as / s1ps2 * (s1 * s1 + s2 * (3.0 * s2 + 4.0 * s1))) /
                              (s2 * s1ps2);

        const double dasdx = dasds1 * ds1dx + dasds2 * ds2dx;
        const double dasdy = dasds1 * ds1dy + dasds2 * ds2dy;
        const double dasdz = dasds1 * ds1dz + dasds2 * ds2dz;

        dbx = dbx - TAILDISK_F(i) * X * dasdz;
        dby = dby - TAILDISK_F(i) * Y * dasdz;
        dbz = dbz + TAILDISK_F(i) * (2.0 * as + X * dasdx + Y * dasdy);
    }
    BX = dbx;
    BY = dby;
    BZ = dbz;
}

// Given: a tail mode's 60 shielding coefficients, a position and the tail shift DSHIFT.
// Returned: the 5x5 shielding harmonics of that mode.
void SHLCAR5X5(const Vec<double, 60>& A, double X, double Y, double Z, double DSHIFT, double& HX,
               double& HY, double& HZ) {
    // The z harmonics depend on k only: evaluate them once.
    double rrk[6], szrk[6], czrk[6];
    for (int k = 1; k <= 5; ++k) {
        rrk[k] = 1.0 / A(55 + k);
        szrk[k] = std::sin(Z * rrk[k]);
        czrk[k] = std::cos(Z * rrk[k]);
    }
    double dhx = 0.0, dhy = 0.0, dhz = 0.0;
    int l = 0;
    for (int i = 1; i <= 5; ++i) {
        const double rp = 1.0 / A(50 + i);
        const double cypi = std::cos(Y * rp);
        const double sypi = std::sin(Y * rp);
        for (int k = 1; k <= 5; ++k) {
            const double rr = rrk[k];
            const double sqpr = std::sqrt(rp * rp + rr * rr);
            const double epr = std::exp(X * sqpr);

            const double bx = -sqpr * epr * cypi * szrk[k];
            const double by = rp * epr * sypi * szrk[k];
            const double bz = -rr * epr * cypi * czrk[k];

            l = l + 2;
            const double coef = A(l - 1) + A(l) * DSHIFT;
            dhx = dhx + coef * bx;
            dhy = dhy + coef * by;
            dhz = dhz + coef * bz;
        }
    }
    HX = dhx;
    HY = dhy;
    HZ = dhz;
}

}  // namespace zyr::t01

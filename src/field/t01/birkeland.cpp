// T01_01 field-aligned (Birkeland) currents: Region 1 and Region 2, two modes each, every term
// a deformed conical current system plus its shielding field.
#include <cmath>

#include "common/fortran.h"
#include "field/t01/t01_internal.h"

namespace zyr::t01 {

// Given: IOPB (0 all, 1 Region 1, 2 Region 2), tilt PS, scaled position. Returned: the four unit
// terms (those not asked for are left as they are). Reads T01_BIRK_SCALES, sets the oval scale.
void BIRK_TOT(int32_t IOPB, double PS, double X, double Y, double Z, Field3& R11, Field3& R12,
              Field3& R21, Field3& R22) {
    double fx, fy, fz, hx, hy, hz;

    T01_FAC_SHAPE.XKAPPA = T01_BIRK_SCALES.XKAPPA1;
    double xsc = T01_BIRK_SCALES.XKAPPA1 - 1.1;
    if (IOPB == 0 || IOPB == 1) {
        BIRK_1N2(1, 1, PS, X, Y, Z, fx, fy, fz);
        BIRK_SHL(BIRKSHL_R1M1, PS, xsc, X, Y, Z, hx, hy, hz);
        R11 = {fx + hx, fy + hy, fz + hz};
        BIRK_1N2(1, 2, PS, X, Y, Z, fx, fy, fz);
        BIRK_SHL(BIRKSHL_R1M2, PS, xsc, X, Y, Z, hx, hy, hz);
        R12 = {fx + hx, fy + hy, fz + hz};
    }

    T01_FAC_SHAPE.XKAPPA = T01_BIRK_SCALES.XKAPPA2;
    xsc = T01_BIRK_SCALES.XKAPPA2 - 1.0;
    if (IOPB == 0 || IOPB == 2) {
        BIRK_1N2(2, 1, PS, X, Y, Z, fx, fy, fz);
        BIRK_SHL(BIRKSHL_R2M1, PS, xsc, X, Y, Z, hx, hy, hz);
        R21 = {fx + hx, fy + hy, fz + hz};
        BIRK_1N2(2, 2, PS, X, Y, Z, fx, fy, fz);
        BIRK_SHL(BIRKSHL_R2M2, PS, xsc, X, Y, Z, hx, hy, hz);
        R22 = {fx + hx, fy + hy, fz + hz};
    }
}

// Given: region NUMB (1, 2), mode MODE (1, 2), tilt PS, position. Returned: the conical part of
// that term, deformed by the tilt and the day-night asymmetry of the oval. Reads the oval scale
// in T01_FAC_SHAPE; writes the rest of it, T01_FAC_MODE and T01_FAC_HALF_WIDTH.
void BIRK_1N2(int32_t NUMB, int32_t MODE, double PS, double X, double Y, double Z, double& BX,
              double& BY, double& BZ) {
    constexpr double beta = 0.9, rh = 10.0, eps = 3.0;

    T01_FAC_SHAPE.B = 0.5;
    T01_FAC_SHAPE.RHO_0 = 7.0;
    T01_FAC_MODE.MODE = MODE;
    if (NUMB == 1) {
        T01_FAC_SHAPE.DPHI = 0.055;
        T01_FAC_HALF_WIDTH.DTHETA = 0.06;
    }
    if (NUMB == 2) {
        T01_FAC_SHAPE.DPHI = 0.030;
        T01_FAC_HALF_WIDTH.DTHETA = 0.09;
    }
    const double dphi = T01_FAC_SHAPE.DPHI;
    const double b = T01_FAC_SHAPE.B;
    const double rho_0 = T01_FAC_SHAPE.RHO_0;
    const double xkappa = T01_FAC_SHAPE.XKAPPA;

    const double xsc = X * xkappa;
    const double ysc = Y * xkappa;
    const double zsc = Z * xkappa;
    const double rho = std::sqrt(xsc * xsc + zsc * zsc);
    const double rsc = std::sqrt(xsc * xsc + ysc * ysc + zsc * zsc);
    const double rho0sq = rho_0 * rho_0;

    double phi = 0.0;
    if (!(xsc == 0.0 && zsc == 0.0)) phi = std::atan2(-zsc, xsc);

    const double sphic = std::sin(phi);
    const double cphic = std::cos(phi);

    const double brack = dphi + b * rho0sq / (rho0sq + 1.0) * (rho * rho - 1.0) / (rho0sq + rho * rho);
    const double r1rh = (rsc - 1.0) / rh;
    const double q = r1rh < 0.0 ? 0.0 : r1rh;
    const double psias = beta * PS / std::pow(1.0 + std::pow(q, eps), 1.0 / eps);

    const double phis = phi - brack * sphic - psias;
    const double dphisphi = 1.0 - brack * cphic;
    const double denom = rh * rsc * std::pow(1.0 + std::pow(q, eps), 1.0 / eps + 1.0);
    const double dphisrho = -2.0 * b * rho0sq * rho / ((rho0sq + rho * rho) * (rho0sq + rho * rho)) * sphic +
                            beta * PS * (q * q) * rho / denom;
    const double dphisdy = beta * PS * (q * q) * ysc / denom;

    const double sphics = std::sin(phis);
    const double cphics = std::cos(phis);

    const double xs = rho * cphics;
    const double zs = -rho * sphics;

    const Vec<double, 31>* table = &CONE_R1M1;
    if (NUMB == 1 && MODE == 2) table = &CONE_R1M2;
    if (NUMB == 2 && MODE == 1) table = &CONE_R2M1;
    if (NUMB == 2 && MODE == 2) table = &CONE_R2M2;
    double bxs, byas, bzs;
    TWOCONES(*table, xs, ysc, zs, bxs, byas, bzs);

    const double brhoas = bxs * cphics - bzs * sphics;
    const double bphias = -bxs * sphics - bzs * cphics;

    const double brho_s = brhoas * dphisphi * xkappa;
    const double bphi_s = (bphias - rho * (byas * dphisdy + brhoas * dphisrho)) * xkappa;
    const double by_s = byas * dphisphi * xkappa;

    BX = brho_s * cphic - bphi_s * sphic;
    BY = by_s;
    BZ = -brho_s * sphic - bphi_s * cphic;
}

// Given: a cone table and a position. Returned: the northern cone plus its mirror image in the
// south.
void TWOCONES(const Vec<double, 31>& A, double X, double Y, double Z, double& BX, double& BY,
              double& BZ) {
    double bxn, byn, bzn, bxs, bys, bzs;
    ONE_CONE(A, X, Y, Z, bxn, byn, bzn);
    ONE_CONE(A, X, -Y, -Z, bxs, bys, bzs);
    BX = bxn - bxs;
    BY = byn + bys;
    BZ = bzn + bzs;
}

// Given: a cone table and a position. Returned: the field of the deformed northern conical
// current. Reads T01_FAC_MODE and T01_FAC_HALF_WIDTH.
void ONE_CONE(const Vec<double, 31>& A, double X, double Y, double Z, double& BX, double& BY,
              double& BZ) {
    constexpr double dr = 1.0E-6, dt = 1.0E-6;

    const double theta0 = A(31);
    const double rho2 = X * X + Y * Y;
    const double rho = std::sqrt(rho2);
    const double r = std::sqrt(rho2 + Z * Z);
    const double theta = std::atan2(rho, Z);
    const double phi = std::atan2(Y, X);

    const double rs = R_S(A, r, theta);
    const double thetas = THETA_S(A, r, theta);
    double btast, bfast;
    FIALCOS(rs, thetas, phi, btast, bfast, T01_FAC_MODE.MODE, theta0, T01_FAC_HALF_WIDTH.DTHETA);

    const double drsdr = (R_S(A, r + dr, theta) - R_S(A, r - dr, theta)) / (2.0 * dr);
    const double drsdt = (R_S(A, r, theta + dt) - R_S(A, r, theta - dt)) / (2.0 * dt);
    const double dtsdr = (THETA_S(A, r + dr, theta) - THETA_S(A, r - dr, theta)) / (2.0 * dr);
    const double dtsdt = (THETA_S(A, r, theta + dt) - THETA_S(A, r, theta - dt)) / (2.0 * dt);

    const double stsst = std::sin(thetas) / std::sin(theta);
    const double rsr = rs / r;
    const double br = -rsr / r * stsst * btast * drsdt;
    const double btheta = rsr * stsst * btast * drsdr;
    const double bphi = rsr * bfast * (drsdr * dtsdt - drsdt * dtsdr);

    const double s = rho / r;
    const double c = Z / r;
    const double sf = Y / rho;
    const double cf = X / rho;
    const double be = br * s + btheta * c;

    BX = A(1) * (be * cf - bphi * sf);
    BY = A(1) * (be * sf + bphi * cf);
    BZ = A(1) * (br * c - btheta * s);
}

// Given: a cone table, radius R and colatitude THETA. Returned: the deformed radius.
double R_S(const Vec<double, 31>& A, double R, double THETA) {
    const double r2 = R * R;
    const double rs = R + A(2) / R + A(3) * R / std::sqrt(r2 + A(11) * A(11)) +
                      A(4) * R / (r2 + A(12) * A(12)) +
                      (A(5) + A(6) / R + A(7) * R / std::sqrt(r2 + A(13) * A(13)) +
                       A(8) * R / (r2 + A(14) * A(14))) *
                          std::cos(THETA) +
                      (A(9) * R / std::sqrt(r2 + A(15) * A(15)) +
                       A(10) * R / ((r2 + A(16) * A(16)) * (r2 + A(16) * A(16)))) *
                          std::cos(2.0 * THETA);
    return rs;
}

// Given: a cone table, radius R and colatitude THETA. Returned: the deformed colatitude.
double THETA_S(const Vec<double, 31>& A, double R, double THETA) {
    const double r2 = R * R;
    const double ts = THETA +
                      (A(17) + A(18) / R + A(19) / r2 + A(20) * R / std::sqrt(r2 + A(27) * A(27))) *
                          std::sin(THETA) +
                      (A(21) + A(22) * R / std::sqrt(r2 + A(28) * A(28)) +
                       A(23) * R / (r2 + A(29) * A(29))) *
                          std::sin(2.0 * THETA) +
                      (A(24) + A(25) / R + A(26) * R / (r2 + A(30) * A(30))) * std::sin(3.0 * THETA);
    return ts;
}

// Given: position (R, THETA, PHI), harmonic N (at most 10), the cone half-angle THETA0 and the
// half-width DT of the current layer. Returned: BTHETA and BPHI of a conical sheet of radial
// current in harmonic N (the radial component is 0).
void FIALCOS(double R, double THETA, double PHI, double& BTHETA, double& BPHI, int32_t N,
             double THETA0, double DT) {
    double btn = 0.0, bpn = 0.0;  // harmonic m of the loop; only harmonic N is returned

    const double sinte = std::sin(THETA);
    const double ro = R * sinte;
    const double coste = std::cos(THETA);
    const double sinfi = std::sin(PHI);
    const double cosfi = std::cos(PHI);
    const double tg = sinte / (1.0 + coste);
    const double ctg = sinte / (1.0 - coste);

    const double tetanp = THETA0 + DT;
    const double tetanm = THETA0 - DT;
    double tgp = 0.0, tgm = 0.0, tgm2 = 0.0, tgp2 = 0.0;
    if (THETA >= tetanm) {
        tgp = std::tan(tetanp * 0.5);
        tgm = std::tan(tetanm * 0.5);
        tgm2 = tgm * tgm;
        tgp2 = tgp * tgp;
    }

    double cosm1 = 1.0, sinm1 = 0.0;
    double tm = 1.0;
    double tgm2m = 1.0, tgp2m = 1.0;

    for (int m = 1; m <= N; ++m) {
        tm = tm * tg;
        const double ccos = cosm1 * cosfi - sinm1 * sinfi;
        const double ssin = sinm1 * cosfi + cosm1 * sinfi;
        cosm1 = ccos;
        sinm1 = ssin;
        double t, dtt;
        if (THETA < tetanm) {
            t = tm;
            dtt = 0.5 * m * tm * (tg + ctg);
        } else if (THETA < tetanp) {
            tgm2m = tgm2m * tgm2;
            const double fc = 1.0 / (tgp - tgm);
            const double fc1 = 1.0 / (2 * m + 1);
            const double tgm2m1 = tgm2m * tgm;
            t = fc * (tm * (tgp - tg) + fc1 * (tm * tg - tgm2m1 / tm));
            dtt = 0.5 * m * fc * (1.0 + tg * tg) * (tm / tg * (tgp - tg) - fc1 * (tm - tgm2m1 / (tm * tg)));
        } else {
            tgp2m = tgp2m * tgp2;
            tgm2m = tgm2m * tgm2;
            const double fc = 1.0 / (tgp - tgm);
            const double fc1 = 1.0 / (2 * m + 1);
            t = fc * fc1 * (tgp2m * tgp - tgm2m * tgm) / tm;
            dtt = -t * m * 0.5 * (tg + ctg);
        }
        btn = m * t * ccos / ro;
        bpn = -dtt * ssin / R;
    }

    BTHETA = btn * 800.0;
    BPHI = bpn * 800.0;
}

// Given: an 86-value shielding table, tilt PS, the scale offset XSC, a factor for every basis
// field and a position. Returned: the sum of the 72 shielding harmonics in two tilted frames.
void shield_harmonics(const Vec<double, 86>& A, double PS, double XSC, double basis_factor,
                      double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const auto [cps, sps, s3ps, st1, ct1, st2, ct2, x1, z1, x2, z2] = shield_frames(PS, A(85), A(86), X, Z);

    int l = 0;
    double gx = 0.0, gy = 0.0, gz = 0.0;

    for (int m = 1; m <= 2; ++m) {
        // The z harmonics depend on k only and the y harmonics on i only: evaluate them once.
        double szk[4], czk[4];
        for (int k = 1; k <= 3; ++k) {
            const double zarg = m == 1 ? z1 / A(75 + k) : z2 / A(81 + k);
            szk[k] = std::sin(zarg);
            czk[k] = std::cos(zarg);
        }
        const double ct = m == 1 ? ct1 : ct2;
        const double st = m == 1 ? st1 : st2;
        const double tilt_factor = m == 1 ? cps : s3ps;
        for (int i = 1; i <= 3; ++i) {
            const double p = A(72 + i);
            const double q = A(78 + i);
            const double yarg = m == 1 ? Y / p : Y / q;
            const double cyi = std::cos(yarg);
            const double syi = std::sin(yarg);
            for (int k = 1; k <= 3; ++k) {
                double fx, fy, fz;
                if (m == 1) {
                    const double r = A(75 + k);
                    const double sqpr = std::sqrt(1.0 / (p * p) + 1.0 / (r * r));
                    const double epr = std::exp(x1 * sqpr);
                    fx = -sqpr * epr * cyi * szk[k];
                    fy = epr * syi * szk[k] / p;
                    fz = -epr * cyi * czk[k] / r;
                } else {
                    const double s = A(81 + k);
                    const double sqqs = std::sqrt(1.0 / (q * q) + 1.0 / (s * s));
                    const double eqs = std::exp(x2 * sqqs);
                    fx = -sps * sqqs * eqs * cyi * czk[k];
                    fy = sps / q * eqs * syi * czk[k];
                    fz = sps / s * eqs * cyi * szk[k];
                }
                fx = fx * basis_factor;
                fy = fy * basis_factor;
                fz = fz * basis_factor;
                for (int n = 1; n <= 2; ++n) {
                    for (int nn = 1; nn <= 2; ++nn) {
                        double hx = fx, hy = fy, hz = fz;
                        if (n == 2) {
                            hx = hx * tilt_factor;
                            hy = hy * tilt_factor;
                            hz = hz * tilt_factor;
                        }
                        if (nn == 2) {
                            hx = hx * XSC;
                            hy = hy * XSC;
                            hz = hz * XSC;
                        }
                        l = l + 1;
                        const double rx = hx * ct + hz * st;
                        const double rz = -hx * st + hz * ct;
                        gx = gx + A(l) * rx;
                        gy = gy + A(l) * hy;
                        gz = gz + A(l) * rz;
                    }
                }
            }
        }
    }
    BX = gx;
    BY = gy;
    BZ = gz;
}

// Given: a shielding table, tilt PS, the scale offset XSC and a position. Returned: the
// shielding field of one Birkeland term.
void BIRK_SHL(const Vec<double, 86>& A, double PS, double XSC, double X, double Y, double Z,
              double& BX, double& BY, double& BZ) {
    shield_harmonics(A, PS, XSC, 1.0, X, Y, Z, BX, BY, BZ);
}

}  // namespace zyr::t01

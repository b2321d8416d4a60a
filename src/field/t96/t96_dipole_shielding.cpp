// Magnetopause shielding field of the Earth's dipole: cylindrical harmonics about the X axis,
// and the Bessel functions they need.
#include <cmath>

#include "field/t96/t96_internal.h"

namespace zyr::t96 {

// Reads tilt PS and position; sets the shielding field of the tilted dipole.
void DIPSHLD(double PS, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const double cps = std::cos(PS), sps = std::sin(PS);
    double hx, hy, hz, fx, fy, fz;
    CYLHARM(T96_DIPSHLD_PERP_COEFFS, X, Y, Z, hx, hy, hz);
    CYLHAR1(T96_DIPSHLD_PARA_COEFFS, X, Y, Z, fx, fy, fz);
    BX = hx * cps + fx * sps;
    BY = hy * cps + fy * sps;
    BZ = hz * cps + fz * sps;
}

// Reads A (amplitudes 1..6, scales 7..12) and position; sets the field shielding the
// perpendicular dipole.
void CYLHARM(const Vec<double, 12>& A, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    double rho = std::sqrt(Y * Y + Z * Z);
    double sinfi, cosfi;
    if (rho < 1.0e-8) {
        sinfi = 1.0;
        cosfi = 0.0;
        rho = 1.0e-8;
    } else {
        sinfi = Z / rho;
        cosfi = Y / rho;
    }
    const double sinfi2 = sinfi * sinfi;
    const double si2co2 = sinfi2 - cosfi * cosfi;
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int i = 1; i <= 3; ++i) {
        const double dzeta = rho / A(i + 6);
        const double xj0 = BES(dzeta, 0);
        const double xj1 = BES(dzeta, 1);
        const double xexp = std::exp(X / A(i + 6));
        BX = BX - A(i) * xj1 * xexp * sinfi;
        BY = BY + A(i) * (2.0 * xj1 / dzeta - xj0) * xexp * sinfi * cosfi;
        BZ = BZ + A(i) * (xj1 / dzeta * si2co2 - xj0 * sinfi2) * xexp;
    }
    for (int i = 4; i <= 6; ++i) {
        const double dzeta = rho / A(i + 6);
        const double xksi = X / A(i + 6);
        const double xj0 = BES(dzeta, 0);
        const double xj1 = BES(dzeta, 1);
        const double xexp = std::exp(xksi);
        const double brho = (xksi * xj0 - (dzeta * dzeta + xksi - 1.0) * xj1 / dzeta) * xexp * sinfi;
        const double bphi = (xj0 + xj1 / dzeta * (xksi - 1.0)) * xexp * cosfi;
        BX = BX + A(i) * (dzeta * xj0 + xksi * xj1) * xexp * sinfi;
        BY = BY + A(i) * (brho * cosfi - bphi * sinfi);
        BZ = BZ + A(i) * (brho * sinfi + bphi * cosfi);
    }
}

// Reads A (amplitudes 1..6, scales 7..12) and position; sets the field shielding the parallel
// dipole. It never divides by the distance from the axis, so the guard keeps rho as it is.
void CYLHAR1(const Vec<double, 12>& A, double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const double rho = std::sqrt(Y * Y + Z * Z);
    double sinfi, cosfi;
    if (rho < 1.0e-10) {
        sinfi = 1.0;
        cosfi = 0.0;
    } else {
        sinfi = Z / rho;
        cosfi = Y / rho;
    }
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    for (int i = 1; i <= 3; ++i) {
        const double dzeta = rho / A(i + 6);
        const double xj0 = BES(dzeta, 0);
        const double xj1 = BES(dzeta, 1);
        const double xexp = std::exp(X / A(i + 6));
        const double brho = xj1 * xexp;
        BX = BX - A(i) * xj0 * xexp;
        BY = BY + A(i) * brho * cosfi;
        BZ = BZ + A(i) * brho * sinfi;
    }
    for (int i = 4; i <= 6; ++i) {
        const double dzeta = rho / A(i + 6);
        const double xksi = X / A(i + 6);
        const double xj0 = BES(dzeta, 0);
        const double xj1 = BES(dzeta, 1);
        const double xexp = std::exp(xksi);
        const double brho = (dzeta * xj0 + xksi * xj1) * xexp;
        BX = BX + A(i) * (dzeta * xj1 - xj0 * (xksi + 1.0)) * xexp;
        BY = BY + A(i) * brho * cosfi;
        BZ = BZ + A(i) * brho * sinfi;
    }
}

// Reads X and order K; returns J_K(X). Orders above 1 by recurrence: upward from J0, J1 when
// X > K, otherwise downward from order 24 with rescaling and normalisation by the sum rule.
double BES(double X, int32_t K) {
    if (K == 0) return BES0(X);
    if (K == 1) return BES1(X);
    if (X == 0.0) return 0.0;
    const double g = 2.0 / X;
    if (X > K) {
        double xjn = BES1(X);
        double xjnm1 = BES0(X);
        for (int n = 1; n <= K - 1; ++n) {
            const double xjnp1 = g * n * xjn - xjnm1;
            xjnm1 = xjn;
            xjn = xjnp1;
        }
        return xjn;
    }
    double result = 0.0;
    double sum = 0.0;
    double xjnp1 = 0.0;
    double xjn = 1.0;
    for (int n = 24; n >= 1; --n) {
        if (n % 2 == 0) sum = sum + xjn;
        const double xjnm1 = g * n * xjn - xjnp1;
        xjnp1 = xjn;
        xjn = xjnm1;
        if (std::fabs(xjn) > 1.0e5) {
            xjnp1 = xjnp1 * 1.0e-5;
            xjn = xjn * 1.0e-5;
            sum = sum * 1.0e-5;
            if (n <= K) result = result * 1.0e-5;
        }
        if (n - 1 == K) result = xjn;
    }
    return result / (xjn + 2.0 * sum);
}

// Returns J0(X): polynomial approximation below 3, modulus and phase above.
double BES0(double X) {
    if (std::fabs(X) < 3.0) {
        const double t = (X / 3.0) * (X / 3.0);
        return 1.0 -
               t * (2.2499997 - t * (1.2656208 - t * (0.3163866 - t * (0.0444479 - t * (0.0039444 - t * 0.00021)))));
    }
    const double u = 3.0 / X;
    const double f0 =
        0.79788456 -
        u * (0.00000077 + u * (0.00552740 + u * (0.00009512 - u * (0.00137237 - u * (0.00072805 - u * 0.00014476)))));
    const double theta0 =
        X - 0.78539816 -
        u * (0.04166397 + u * (0.00003954 - u * (0.00262573 - u * (0.00054125 + u * (0.00029333 - u * 0.00013558)))));
    return f0 / std::sqrt(X) * std::cos(theta0);
}

// Returns J1(X): polynomial approximation below 3, modulus and phase above.
double BES1(double X) {
    if (std::fabs(X) < 3.0) {
        const double t = (X / 3.0) * (X / 3.0);
        const double bracket =
            0.5 - t * (0.56249985 -
                       t * (0.21093573 - t * (0.03954289 - t * (0.00443319 - t * (0.00031761 - t * 0.00001109)))));
        return X * bracket;
    }
    const double u = 3.0 / X;
    const double f1 =
        0.79788456 +
        u * (0.00000156 + u * (0.01659667 + u * (0.00017105 - u * (0.00249511 - u * (0.00113653 - u * 0.00020033)))));
    const double theta1 =
        X - 2.35619449 +
        u * (0.12499612 + u * (0.0000565 - u * (0.00637879 - u * (0.00074348 + u * (0.00079824 - u * 0.00029166)))));
    return f1 / std::sqrt(X) * std::cos(theta1);
}

}  // namespace zyr::t96

// The two kinds of N x N Cartesian harmonics that shield the T96_01 ring current, tail modes and
// Region-2 currents; only the harmonic count and the coefficient table differ between them.
#pragma once
#include <cmath>

#include "common/arrays.h"

namespace zyr::t96 {

// Reads A (amplitudes 1..4N^2, then N scales each of p, r, q, s), position and the tilt's
// cosine CPS and sine SPS; sets the shielding field HX, HY, HZ.
template <int N>
void cartesian_shield(const Vec<double, 4 * N * N + 4 * N>& A, double X, double Y, double Z, double CPS,
                      double SPS, double& HX, double& HY, double& HZ) {
    constexpr int P0 = 4 * N * N, R0 = P0 + N, Q0 = P0 + 2 * N, S0 = P0 + 3 * N;
    const double s3ps = 4.0 * CPS * CPS - 1.0;  // sin(3 psi) / sin(psi)
    // The harmonics' trigonometric and exponential factors are formed once per call.
    double cypi[N], sypi[N], cyqi[N], syqi[N], szrk[N], czrk[N], czsk[N], szsk[N];
    double sqpr[N][N], epr[N][N], sqqs[N][N], eqs[N][N];
    for (int i = 0; i < N; ++i) {
        const double p = A(P0 + 1 + i);
        const double q = A(Q0 + 1 + i);
        cypi[i] = std::cos(Y / p);
        cyqi[i] = std::cos(Y / q);
        sypi[i] = std::sin(Y / p);
        syqi[i] = std::sin(Y / q);
        const double r = A(R0 + 1 + i);
        const double s = A(S0 + 1 + i);
        szrk[i] = std::sin(Z / r);
        czsk[i] = std::cos(Z / s);
        czrk[i] = std::cos(Z / r);
        szsk[i] = std::sin(Z / s);
    }
    for (int i = 0; i < N; ++i)
        for (int k = 0; k < N; ++k) {
            const double p = A(P0 + 1 + i), q = A(Q0 + 1 + i), r = A(R0 + 1 + k), s = A(S0 + 1 + k);
            sqpr[i][k] = std::sqrt(1.0 / (p * p) + 1.0 / (r * r));
            sqqs[i][k] = std::sqrt(1.0 / (q * q) + 1.0 / (s * s));
            epr[i][k] = std::exp(X * sqpr[i][k]);
            eqs[i][k] = std::exp(X * sqqs[i][k]);
        }
    HX = 0.0;
    HY = 0.0;
    HZ = 0.0;
    int l = 0;
    for (int m = 1; m <= 2; ++m) {
        for (int i = 0; i < N; ++i) {
            const double p = A(P0 + 1 + i);
            const double q = A(Q0 + 1 + i);
            for (int k = 0; k < N; ++k) {
                const double r = A(R0 + 1 + k);
                const double s = A(S0 + 1 + k);
                for (int n = 1; n <= 2; ++n) {
                    double dx, dy, dz;
                    if (m == 1) {
                        dx = -sqpr[i][k] * epr[i][k] * cypi[i] * szrk[k];
                        dy = epr[i][k] / p * sypi[i] * szrk[k];
                        dz = -epr[i][k] / r * cypi[i] * czrk[k];
                        if (n == 2) {
                            dx = dx * CPS;
                            dy = dy * CPS;
                            dz = dz * CPS;
                        }
                    } else {
                        dx = -SPS * sqqs[i][k] * eqs[i][k] * cyqi[i] * czsk[k];
                        dy = SPS * eqs[i][k] / q * syqi[i] * czsk[k];
                        dz = SPS * eqs[i][k] / s * cyqi[i] * szsk[k];
                        if (n == 2) {
                            dx = dx * s3ps;
                            dy = dy * s3ps;
                            dz = dz * s3ps;
                        }
                    }
                    l = l + 1;
                    HX = HX + A(l) * dx;
                    HY = HY + A(l) * dy;
                    HZ = HZ + A(l) * dz;
                }
            }
        }
    }
}

}  // namespace zyr::t96

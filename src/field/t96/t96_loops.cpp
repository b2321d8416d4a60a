// Elementary sources of the Birkeland-current representations: circular current loops, pairs
// of crossed loops, and three orthogonal dipoles.
#include <cmath>

#include "field/t96/t96_internal.h"

namespace zyr::t96 {

// Reads position and loop radius RL; sets the field of a loop centred at the origin in the X-Y
// plane (complete elliptic integrals by polynomial approximation in m1 = 1 - k^2).
void CIRCLE(double X, double Y, double Z, double RL, double& BX, double& BY, double& BZ) {
    constexpr double PI = 3.141592654;
    const double rho2 = X * X + Y * Y;
    const double rho = std::sqrt(rho2);
    const double r22 = Z * Z + (rho + RL) * (rho + RL);
    const double r2 = std::sqrt(r22);
    const double r12 = r22 - 4.0 * rho * RL;
    const double r32 = 0.5 * (r12 + r22);
    const double xk2 = 1.0 - r12 / r22;
    const double xk2s = 1.0 - xk2;
    const double dl = std::log(1.0 / xk2s);
    const double k = 1.38629436112 +
                     xk2s * (0.09666344259 +
                             xk2s * (0.03590092435479164 + xk2s * (0.03742563724517822 + xk2s * 0.014511962421238422))) +
                     dl * (0.5 + xk2s * (0.12498593597 +
                                         xk2s * (0.06880248576 + xk2s * (0.03328355346 + xk2s * 0.00441787012))));
    const double e = 1.0 + xk2s * (0.44325141463 + xk2s * (0.0626060122 + xk2s * (0.04757383546 + xk2s * 0.01736506451))) +
                     dl * xk2s * (0.2499836831 + xk2s * (0.09200180037 + xk2s * (0.04069697526 + xk2s * 0.00526449639)));
    double brho;
    if (rho > 1.0e-6) {
        brho = Z / (rho2 * r2) * (r32 / r12 * e - k);
    } else {
        // On the axis the general form is 0/0; its limit is used instead.
        brho = PI * RL / r2 * (RL - rho) / r12 * Z / (r32 - rho2);
    }
    BX = brho * X;
    BY = brho * Y;
    BZ = (k - e * (r32 - 2.0 * RL * RL) / r12) / r2;
}

// Reads position, centre shift XC, radius RL and inclination AL; sets the field of two loops
// centred at (XC, 0, 0), turned about X by +AL and -AL.
void CROSSLP(double X, double Y, double Z, double& BX, double& BY, double& BZ, double XC, double RL, double AL) {
    const double cal = std::cos(AL);
    const double sal = std::sin(AL);
    const double y1 = Y * cal - Z * sal;
    const double z1 = Y * sal + Z * cal;
    const double y2 = Y * cal + Z * sal;
    const double z2 = -Y * sal + Z * cal;
    double bx1, by1, bz1, bx2, by2, bz2;
    CIRCLE(X - XC, y1, z1, RL, bx1, by1, bz1);
    CIRCLE(X - XC, y2, z2, RL, bx2, by2, bz2);
    BX = bx1 + bx2;
    BY = (by1 + by2) * cal + (bz1 - bz2) * sal;
    BZ = -(by1 - by2) * sal + (bz1 + bz2) * cal;
}

// Reads position; sets the fields of dipoles of moment 30574 along +X, +Y and +Z at the origin.
void DIPXYZ(double X, double Y, double Z, double& BXX, double& BYX, double& BZX, double& BXY, double& BYY,
            double& BZY, double& BXZ, double& BYZ, double& BZZ) {
    const double x2 = X * X;
    const double y2 = Y * Y;
    const double z2 = Z * Z;
    const double r2 = x2 + y2 + z2;
    const double xmr5 = 30574.0 / (r2 * r2 * std::sqrt(r2));
    const double xmr53 = 3.0 * xmr5;
    BXX = xmr5 * (3.0 * x2 - r2);
    BYX = xmr53 * X * Y;
    BZX = xmr53 * X * Z;
    BXY = BYX;
    BYY = xmr5 * (3.0 * y2 - r2);
    BZY = xmr53 * Y * Z;
    BXZ = BZX;
    BYZ = BZY;
    BZZ = xmr5 * (3.0 * z2 - r2);
}

}  // namespace zyr::t96

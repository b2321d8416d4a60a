// Interconnection field: the part of a unit IMF that penetrates the magnetopause, as 3 x 3
// Cartesian harmonics in the frame turned about X by the IMF clock angle.
#include <cmath>

#include "field/t96/t96_internal.h"

namespace zyr::t96 {

namespace {
// The reciprocal scales are formed on the first call and kept for the rest of the run.
int32_t intercon_m = 0;
double intercon_rp[3], intercon_rr[3];
}  // namespace

// Reads the position in the turned frame and the reciprocal cache; sets BX, BY, BZ for unit IMF.
void INTERCON(double X, double Y, double Z, double& BX, double& BY, double& BZ) {
    const Vec<double, 15>& A = T96_INTERCON_COEFFS;
    if (intercon_m == 0) {
        for (int i = 0; i < 3; ++i) {
            intercon_rp[i] = 1.0 / A(10 + i);
            intercon_rr[i] = 1.0 / A(13 + i);
        }
        intercon_m = 1;
    }
    BX = 0.0;
    BY = 0.0;
    BZ = 0.0;
    int l = 0;
    for (int i = 0; i < 3; ++i) {
        const double ai = intercon_rp[i];
        const double cypi = std::cos(Y * ai);
        const double sypi = std::sin(Y * ai);
        for (int k = 0; k < 3; ++k) {
            const double bk = intercon_rr[k];
            const double szrk = std::sin(Z * bk);
            const double czrk = std::cos(Z * bk);
            const double sqpr = std::sqrt(ai * ai + bk * bk);
            const double epr = std::exp(X * sqpr);
            const double hx = -sqpr * epr * cypi * szrk;
            const double hy = ai * epr * sypi * szrk;
            const double hz = -bk * epr * cypi * czrk;
            l = l + 1;
            BX = BX + A(l) * hx;
            BY = BY + A(l) * hy;
            BZ = BZ + A(l) * hz;
        }
    }
}

}  // namespace zyr::t96

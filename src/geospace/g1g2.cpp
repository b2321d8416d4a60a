// G1 and G2 of the T01 model: five-minute bins of IMF and solar-wind driving over the hour before
// the shifted time.
#include "geospace/g1g2.h"

#include <cmath>

#include "run/hooks.h"

namespace zyr {

namespace {

constexpr float kBinWidth = 300.0f;   // s
constexpr float kGapLimit = 300.0f;   // s
constexpr float kCoverage = 3600.0f;  // s of data wanted before the start record
constexpr int kBins = 12;

}  // namespace

// Reads the IMF series from i0 back; adds to bins k, k+1, ... and hands k back.
void IMF_G1G2(const ImfSeries& imf, int32_t i0, int32_t& k, G1G2Bins& bins, int32_t& status) {
    int32_t ref = i0;
    for (int32_t i = i0; i >= 2; --i) {
        if (i < i0 && imf.IMF_T(i + 1) - imf.IMF_T(i) > kGapLimit) {
            status = -50;
            return;
        }
        if (imf.IMF_T(ref) - imf.IMF_T(i) > kBinWidth) {
            ref = i;
            k = k + 1;
        }
        if (k > kBins) return;
        const float by = imf.IMF_BY(i), bz = imf.IMF_BZ(i);
        const float bt = std::sqrt(by * by + bz * bz);
        const float b = bt / 40.0f;
        const float h = b * b / (1.0f + b);
        // No transverse field, no clock angle: such a record drives nothing.
        float s3 = 0.0f;
        if (bt > 0.0f) {
            const float s = std::sin(std::acos(bz / bt) / 2.0f);
            s3 = s * s * s;
        }
        const float bs = bz < 0.0f ? -bz : 0.0f;
        bins.NIMF(k) = bins.NIMF(k) + 1;
        bins.SUMH(k) = bins.SUMH(k) + h;
        bins.SUMS3(k) = bins.SUMS3(k) + s3;
        bins.SUMBS(k) = bins.SUMBS(k) + bs;
    }
}

// Reads the solar-wind series from i0 back; adds the speeds to bins k, k+1, ...
void SWE_G1G2(const SwSeries& sw, int32_t i0, int32_t& k, G1G2Bins& bins, int32_t& status) {
    int32_t ref = i0;
    for (int32_t i = i0; i >= 2; --i) {
        if (i < i0 && sw.SW_T(i + 1) - sw.SW_T(i) > kGapLimit) {
            status = -51;
            return;
        }
        if (sw.SW_T(ref) - sw.SW_T(i) > kBinWidth) {
            ref = i;
            k = k + 1;
        }
        if (k > kBins) return;
        const float vx = sw.SW_VX(i), vy = sw.SW_VY(i), vz = sw.SW_VZ(i);
        bins.NSW(k) = bins.NSW(k) + 1;
        bins.SUMV(k) = bins.SUMV(k) + std::sqrt(vx * vx + vy * vy + vz * vz);
    }
}

// Reads the series from IIMF0 and ISW0 back; sets G1, G2 and the status.
void G1G2(int32_t doy, int32_t SHIFT_DOY, const ImfSeries& imf, const SwSeries& sw, int32_t IIMF0,
          int32_t ISW0, float& g1, float& g2, int32_t& status) {
    if (imf.IMF_T(IIMF0) - imf.IMF_T(1) < kCoverage) {
        if (SHIFT_DOY != doy) {
            status = -44;
            return;
        }
        status = -29;
    }
    if (sw.SW_T(ISW0) - sw.SW_T(1) < kCoverage) {
        if (SHIFT_DOY != doy) {
            status = -46;
            return;
        }
        status = -30;
    }
    G1G2Bins bins{};
    int32_t k = 1;
    IMF_G1G2(imf, IIMF0, k, bins, status);
    k = 1;
    SWE_G1G2(sw, ISW0, k, bins, status);
    if (status == -50 || status == -51) {
        if (!ACTION_REPORT_WARNING("DATA GAP IN TIME LARGER THAN 5-MIN.")) return;
        status = 0;
    }
    float sum1 = 0.0f, sum2 = 0.0f;
    int32_t n = 0;
    for (int k2 = 1; k2 <= kBins; ++k2) {
        if (bins.NIMF(k2) <= 0 || bins.NSW(k2) <= 0) continue;
        const float nimf = float(bins.NIMF(k2));
        const float h = bins.SUMH(k2) / nimf;
        const float s = bins.SUMS3(k2) / nimf;
        const float bs = bins.SUMBS(k2) / nimf;
        const float v = bins.SUMV(k2) / float(bins.NSW(k2));
        sum1 = sum1 + v * h * s;
        sum2 = sum2 + v * bs;
        n = n + 1;
    }
    // No bin with records of both series: no driving to report.
    g1 = n > 0 ? sum1 / float(n) : 0.0f;
    g2 = sum2 * 0.000208333f;
}

}  // namespace zyr

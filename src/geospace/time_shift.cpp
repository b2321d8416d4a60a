// Propagation of the solar wind from ACE to 10.5 Earth radii and the IMF parameters at the
// shifted time.
#include "geospace/time_shift.h"

#include <cmath>
#include <string>

#include "common/blocks_geospace.h"
#include "common/fformat.h"
#include "geospace/ace_readers.h"
#include "geospace/file_discovery.h"
#include "geospace/g1g2.h"
#include "run/hooks.h"

namespace zyr {

namespace {

// Records further apart than this leave a gap that no value is interpolated across, s.
constexpr float kGapLimit = 300.0f;
constexpr float kDaySeconds = 86400.0f;

// Found by the last shift search; G1G2 walks back from them in the same call.
int32_t ISW0 = 0;
int32_t IIMF0 = 0;

}  // namespace

int32_t shift_index_sw() { return ISW0; }
int32_t shift_index_imf() { return IIMF0; }

// Linear interpolation of two value pairs at t.
void INTERP(float t1, float t, float t2, float a1, float a2, float b1, float b2, float& a, float& b) {
    if (t2 == t1) {  // no interval to interpolate over
        a = a1;
        b = b1;
        return;
    }
    a = ((t - t1) * a2 + (t2 - t) * a1) / (t2 - t1);
    b = ((t - t1) * b2 + (t2 - t) * b1) / (t2 - t1);
}

// Reads the ACE files of the day (and of the previous day before 02:00 UT) into IMF_SERIES and
// SW_SERIES; sets By, Bz, Pdyn, for "T01" G1 and G2, the status, SHIFT_DOY and T_SHIFT.
void IMFSW(int32_t year, int32_t doy, float ut, float& by, float& bz, float& pdyn, float& g1,
           float& g2, const FText<4>& model, const PathText& imf_file, const PathText& sw_file,
           int32_t& status, int32_t& SHIFT_DOY, float& T_SHIFT) {
    auto& imf = IMF_SERIES;
    auto& sw = SW_SERIES;
    status = 0;
    imf.N_IMF = 0;
    sw.N_SW = 0;

    if (ut / 3600.0f < 2.0f) {
        ACTION_REPORT_ATTENTION("NEED PREVIOUS DAY IMF AND SWE CDF FILES.");
        int32_t prev_year = 0;
        PathText name = imf_file;
        previous_day_file(name, prev_year, SHIFT_DOY);
        READ_CDF_MFI(prev_year, SHIFT_DOY, name, imf, status);
        if (status < 0) return;
        for (int32_t i = 1; i <= imf.N_IMF; ++i) imf.IMF_T(i) = imf.IMF_T(i) - kDaySeconds;

        name = sw_file;
        previous_day_file(name, prev_year, SHIFT_DOY);
        READ_CDF_SWE(prev_year, SHIFT_DOY, name, sw, status);
        if (status < 0) return;
        for (int32_t i = 1; i <= sw.N_SW; ++i) sw.SW_T(i) = sw.SW_T(i) - kDaySeconds;
    }

    SHIFT_DOY = doy;
    READ_CDF_MFI(year, doy, imf_file, imf, status);
    if (status < 0) return;
    READ_CDF_SWE(year, doy, sw_file, sw, status);
    if (status < 0) return;

    for (int32_t i = 1; i <= sw.N_SW; ++i) sw.SW_VX(i) = std::fabs(sw.SW_VX(i));

    // Latest solar-wind record, not after UT and upstream of the reference distance, whose plasma
    // reaches that distance by UT.
    int32_t found = 0;
    for (int32_t i = sw.N_SW; i >= 1; --i) {
        if (sw.SW_T(i) > ut || !(sw.SW_XSC(i) > SHIFT_REF_X)) continue;
        const float dt = (sw.SW_XSC(i) - SHIFT_REF_X) / sw.SW_VX(i);
        T_SHIFT = ut - dt;
        const float age = ut - sw.SW_T(i);
        if (dt <= age) {
            found = i;
            break;
        }
    }
    if (found == 0 || found == sw.N_SW) {
        status = -52;
        return;
    }
    if (sw.SW_T(found + 1) - sw.SW_T(found) > kGapLimit) {
        status = -51;
        return;
    }
    if (T_SHIFT > sw.SW_T(found + 1)) T_SHIFT = (sw.SW_T(found) + sw.SW_T(found + 1)) / 2.0f;
    ISW0 = found;

    // IMF interval holding the shifted time, searched from the latest record.
    status = -31;
    for (int32_t i = imf.N_IMF; i >= 2; --i) {
        const float t1 = imf.IMF_T(i - 1), t2 = imf.IMF_T(i);
        if (!(t1 <= T_SHIFT && T_SHIFT <= t2)) continue;
        if (T_SHIFT > t1 && T_SHIFT < t2 && t2 - t1 > kGapLimit) {
            status = -50;
            return;
        }
        INTERP(t1, T_SHIFT, t2, imf.IMF_BY(i - 1), imf.IMF_BY(i), imf.IMF_BZ(i - 1), imf.IMF_BZ(i), by, bz);
        status = 0;
        IIMF0 = i;
        break;
    }
    if (status != 0) return;

    float unused = 0.0f;
    INTERP(sw.SW_T(ISW0), T_SHIFT, sw.SW_T(ISW0 + 1), sw.SW_PDYN(ISW0), sw.SW_PDYN(ISW0 + 1),
           sw.SW_PDYN(ISW0), sw.SW_PDYN(ISW0 + 1), pdyn, unused);

    if (by < -150.0f || by > 150.0f) {
        status = -20;
        return;
    }
    if (bz < -150.0f || bz > 150.0f) {
        status = -21;
        return;
    }
    if (pdyn < 0.0f || pdyn > 200.0f) {
        status = -22;
        return;
    }

    if (model.trimmed() == std::string_view("T01")) {
        G1G2(doy, SHIFT_DOY, imf, sw, IIMF0, ISW0, g1, g2, status);
        if (g2 < 0.0f || g2 > 10.0f) {
            const std::string question = "G2 = " + std::string(trim_right(fmt("(F6.2)", g2))) +
                                         ": OUT OF RANGE (0<=G2<=10). DO YOU WANT TO CONTINUE?";
            if (ACTION_REPORT_WARNING(question)) {
                if (g2 < 0.0f) g2 = 0.0f;
            } else {
                status = -35;
            }
        }
    }
}

}  // namespace zyr

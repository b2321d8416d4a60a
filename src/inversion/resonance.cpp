// Resonance and cut-off frequencies at the satellite, for the run log.
#include "inversion/resonance.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"

namespace zyr {

// Reads FH_SAT, PROCESS_MODE, FN_SAT, FX_SAT; sets RES_FN, RES_FX, RES_FZ, RES_FT,
// RES_FH(1..10) and RES_MIN.
void RESONANCE() {
    auto& rb = RESONANCE_BLOCK;
    const auto& sf = START_FREQ_BLOCK;
    const float fh = RUN_CONTROL_BLOCK.FH_SAT;
    const int32_t mode = RUN_CONTROL_BLOCK.PROCESS_MODE;
    float fmax = 0.0f;
    float fmin = 9999.0f;
    auto track = [&](float f) {
        if (f > fmax) fmax = f;
        if (f < fmin) fmin = f;
    };

    if (mode == 2 || mode == 5) {
        rb.RES_FN = std::sqrt((sf.FX_SAT - fh) * sf.FX_SAT);
        track(rb.RES_FN);
        rb.RES_FX = sf.FX_SAT;
        track(rb.RES_FX);
    } else {
        rb.RES_FN = sf.FN_SAT;
        track(rb.RES_FN);
        rb.RES_FX = (fh + std::sqrt(fh * fh + 4.0f * (sf.FN_SAT * sf.FN_SAT))) / 2.0f;
        track(rb.RES_FX);
    }
    rb.RES_FZ = rb.RES_FX - fh;
    track(rb.RES_FZ);
    const float s = fh + rb.RES_FZ;
    rb.RES_FT = std::sqrt(s * s - fh * rb.RES_FZ);
    track(rb.RES_FT);

    for (int n = 1; n <= 10; ++n) rb.RES_FH(n) = float(n) * fh;
    // The list ends with the first harmonic above the highest of the four frequencies.
    int imax = 0;
    for (int n = 1; n <= 10; ++n) {
        if (rb.RES_FH(n) > fmax) {
            imax = n;
            break;
        }
    }
    if (imax > 0 && imax < 10)
        for (int n = imax + 1; n <= 10; ++n) rb.RES_FH(n) = 0.0f;

    rb.RES_MIN = fmin;
    if (rb.RES_FH(1) > 0.0f && rb.RES_FH(1) < rb.RES_MIN) rb.RES_MIN = rb.RES_FH(1);
}

}  // namespace zyr

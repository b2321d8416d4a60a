// Trace preparation: start and end frequencies of the traces, the working copy of the
// current trace, and the cut-off frequencies at the satellite and at the profile start.
#include "run/trace_prep.h"

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"

namespace zyr {

namespace {

// Cut-offs (fN, fx, fz) from a start frequency f0 of the trace's mode and a gyrofrequency
// fh. Returns false for a mode outside 1..6, leaving the outputs alone.
bool cutoffs_from_start(int32_t mode, float f0, float fh, float& fn, float& fx, float& fz) {
    switch (mode) {
    case 1:
    case 4:  // O mode starts at the plasma frequency
        fn = f0;
        fx = (std::sqrt(fh * fh + 4.0f * (f0 * f0)) + fh) * 0.5f;
        fz = fx - fh;
        return true;
    case 2:
    case 5:  // X mode starts at the X cut-off; none exists at or below the gyrofrequency
        fx = f0;
        if (fx > fh) {
            fz = fx - fh;
            fn = std::sqrt(fx * fz);
        } else {
            fx = 0.0f;
            fn = 0.0f;
            fz = 0.0f;
        }
        return true;
    case 3:
    case 6:  // Z mode starts at the Z cut-off
        fz = f0;
        fx = fz + fh;
        fn = std::sqrt(fx * fz);
        return true;
    default:
        return false;
    }
}

}  // namespace

// Reads FREQ, RANGE, NPTS of trace k and TRACE_FSTART; sets TRACE_FSTART (traces other
// than 2), TRACE_FEND, and trims trace 2 below the start of trace 1.
void GET_FSFM_TRACE(int32_t k) {
    auto& tb = TRACE_BLOCK;
    auto& sf = START_FREQ_BLOCK;
    if (k < 1 || k > kMaxTraces) return;
    if (k == 2) {
        // Drop the points of trace 2 below the start of trace 1, keeping the order.
        const int n = tb.NPTS(2) < kMaxPoints ? tb.NPTS(2) : kMaxPoints;
        int kept = 0;
        for (int i = 1; i <= n; ++i) {
            if (tb.FREQ(2, i) < sf.TRACE_FSTART(2)) continue;
            ++kept;
            tb.FREQ(2, kept) = tb.FREQ(2, i);
            tb.RANGE(2, kept) = tb.RANGE(2, i);
        }
        for (int i = kept + 1; i <= n; ++i) {
            tb.FREQ(2, i) = 0.0f;
            tb.RANGE(2, i) = 0.0f;
        }
        tb.NPTS(2) = kept;
    } else {
        float fstart;
        if (tb.RANGE(k, 1) < 1.0E-4f) {
            // A first point at the satellite (a blank line reads as range 0) starts the trace.
            tb.RANGE(k, 1) = 1.0E-4f;
            fstart = tb.FREQ(k, 1);
        } else {
            // A little below the first frequency: the true start lies under the first echo.
            fstart = std::exp(0.995f * std::log(tb.FREQ(k, 1)));
        }
        for (int i = 1; i <= 10; ++i) sf.TRACE_FSTART(i) = fstart;
    }
    // The end is the last positive frequency before the first that is not positive.
    float fend = tb.FREQ(k, 1);
    for (int i = 1; i <= kMaxPoints; ++i) {
        if (tb.FREQ(k, i) <= 0.0f) break;
        fend = tb.FREQ(k, i);
    }
    for (int i = 1; i <= 10; ++i) sf.TRACE_FEND(i) = fend;
}

// Reads trace k and PROCESS_MODE; sets FREQ_W, RANGE_O/RANGE_X/RANGE_Z and RM_MAX.
void SETUP_TRACEDATA(int32_t k) {
    auto& tb = TRACE_BLOCK;
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) {
        sf.FREQ_W(i) = 0.0f;
        sf.RANGE_O(i) = 0.0f;
        sf.RANGE_X(i) = 0.0f;
        sf.RANGE_Z(i) = 0.0f;
    }
    if (k < 1 || k > kMaxTraces) return;
    const int n = tb.NPTS(k);
    if (n <= 0) {
        PROFILE_MODEL_BLOCK.RM_MAX = 0.0f;  // no last range, rather than the previous trace's
        return;
    }
    Vec<float, kMaxPoints>* ranges = nullptr;
    switch (RUN_CONTROL_BLOCK.PROCESS_MODE) {
    case 1: case 4: ranges = &sf.RANGE_O; break;
    case 2: case 5: ranges = &sf.RANGE_X; break;
    case 3: case 6: ranges = &sf.RANGE_Z; break;
    default: return;
    }
    const int m = n < kMaxPoints ? n : kMaxPoints;
    for (int i = 1; i <= m; ++i) {
        sf.FREQ_W(i) = tb.FREQ(k, i);
        (*ranges)(i) = tb.RANGE(k, i);
    }
    PROFILE_MODEL_BLOCK.RM_MAX = tb.RANGE(k, m);
}

// Reads ITRACE, PROCESS_MODE, FH_SAT, TRACE_FSTART(1); sets FN_SAT, FX_SAT, FZ_SAT from
// the first trace only.
void SAT_STARTING_FREQUENCY() {
    if (TRACE_BLOCK.ITRACE > 1) return;
    auto& sf = START_FREQ_BLOCK;
    cutoffs_from_start(RUN_CONTROL_BLOCK.PROCESS_MODE, sf.TRACE_FSTART(1), RUN_CONTROL_BLOCK.FH_SAT, sf.FN_SAT,
                       sf.FX_SAT, sf.FZ_SAT);
}

// Reads PROCESS_MODE, FHSTART, TRACE_FSTART(1); sets FSTART, FXSTART, FZSTART, FSTART2.
void TRACE_STARTING_FREQUENCY() {
    auto& pm = PROFILE_MODEL_BLOCK;
    cutoffs_from_start(RUN_CONTROL_BLOCK.PROCESS_MODE, START_FREQ_BLOCK.TRACE_FSTART(1), RUN_CONTROL_BLOCK.FHSTART,
                       pm.FSTART, pm.FXSTART, pm.FZSTART);
    pm.FSTART2 = pm.FSTART * pm.FSTART;
}

}  // namespace zyr

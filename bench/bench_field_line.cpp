// A whole field-line trace from a satellite at about 3.4 Earth radii down to both feet, per
// field model: the hottest path of a run (four field requests per step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "field/recalc.h"
#include "field/rotations.h"
#include "field/sat_frame.h"
#include "inversion/field_line.h"
#include "inversion/sat_geometry.h"
#include "support/block_setup.h"

namespace zyr {
namespace {

void set_up(const char* model) {
    auto& pi = TILT_PI_BLOCK;
    pi.PI8 = 3.141592653589793;
    pi.HALF_PI8 = pi.PI8 * 0.5;
    pi.DEG2RAD8 = pi.PI8 / 180.0;
    std::memcpy(RUN_FILES_BLOCK.FIELD_MODEL.c, model, 4);
    auto& mp = RUN_CONTROL_BLOCK.MODEL_PARAMS;
    mp(1) = 2.0f;    // dynamic pressure, nPa
    mp(2) = -20.0f;  // Dst, nT
    mp(3) = 1.5f;    // IMF By
    mp(4) = -2.0f;   // IMF Bz
    mp(5) = 3.0f;    // G1
    mp(6) = 5.0f;    // G2
    RECALC(2001, 120, 10, 0, 0, pi.PSI8);
    test::set_satellite_gsm(-2.5f, 1.0f, 2.0f);
    GET_FIELD_SATELLITE();
    RUN_CONTROL_BLOCK.FCE_SCALE = 1.0f;
    RUN_CONTROL_BLOCK.IDEBUG = 0;  // no listing files: the tracing alone
    RUN_CONTROL_BLOCK.DUCT_MODE = 1;
    TRACE_BLOCK.ITRACE = 1;
}

void BM_FieldLineTrace(benchmark::State& st, const char* model) {
    set_up(model);
    for (auto _ : st) {
        FHRI_FIELD_LINE();
        benchmark::DoNotOptimize(SAT_ORBIT_BLOCK.LSHELL);
    }
    const auto& fl = FIELD_LINE_TABLES;
    st.counters["points"] = double(fl.FL_NPTS(1) + fl.FL_NPTS(2));
}
BENCHMARK_CAPTURE(BM_FieldLineTrace, igrf, "    ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FieldLineTrace, t96, "T96 ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FieldLineTrace, t01, "T01 ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FieldLineTrace, mead, "Mead")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyr

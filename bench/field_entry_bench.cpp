// Cost of one field request: IGRF alone, the field entry with its gradient, the field-only
// entry, and the image-dipole model.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/blocks_run.h"
#include "field/field_entry.h"
#include "field/igrf.h"
#include "field/recalc.h"

namespace zyr {
namespace {

// The tilt from RECALC is stored in PSI8, which the gradient and field benchmarks pass on; the
// model keyword is four blank-padded characters copied without a terminator.
void set_up(const char* model) {
    double psi;
    RECALC(2001, 120, 10, 0, 0, psi);
    TILT_PI_BLOCK.PSI8 = psi;
    std::memcpy(RUN_FILES_BLOCK.FIELD_MODEL.c, model, 4);
    const float params[6] = {2.0f, -20.0f, 1.5f, -3.0f, 4.0f, 6.0f};  // Pdyn, Dst, By, Bz, G1, G2
    // MODEL_PARAMS counts from 1, so params[0] lands in slot 1.
    for (int i = 1; i <= 6; ++i) RUN_CONTROL_BLOCK.MODEL_PARAMS(i) = params[i - 1];
    RUN_CONTROL_BLOCK.KP_INDEX = 2.0f;
}

// Points along a field-line-like arc from 1.1 to 4 Earth radii (degrees 13 to 8).
Vec<double, 3> point(int i) {
    // t runs from 0 to 1 over 64 consecutive i and then repeats: i = 0 gives (1.1, 0, 0.8) and i =
    // 63 gives (4.0, 0.3, -0.7).
    const double t = (i % 64) / 63.0;
    return Vec<double, 3>{{1.1 + 2.9 * t, 0.3 * t, 0.8 - 1.5 * t}};
}

void BM_IgrfGsm(benchmark::State& st) {
    set_up("    ");
    int i = 0;
    for (auto _ : st) {
        const Vec<double, 3> x = point(i++);
        float bx, by, bz;
        // IGRF_GSM takes floats, so the double point is narrowed, and only bx is kept live.
        IGRF_GSM(float(x(1)), float(x(2)), float(x(3)), bx, by, bz);
        benchmark::DoNotOptimize(bx);
    }
}
BENCHMARK(BM_IgrfGsm);

void BM_FieldAndGradient(benchmark::State& st, const char* model) {
    set_up(model);
    int i = 0;
    for (auto _ : st) {
        Vec<double, 3> B;
        Mat<double, 3, 3> DB;
        // This returns the field and its 3×3 gradient together, and DB alone is kept live.
        CAL_GMMODEL(TILT_PI_BLOCK.PSI8, point(i++), B, DB);
        benchmark::DoNotOptimize(DB);
    }
}
BENCHMARK_CAPTURE(BM_FieldAndGradient, igrf, "    ");
BENCHMARK_CAPTURE(BM_FieldAndGradient, t96, "T96 ");
BENCHMARK_CAPTURE(BM_FieldAndGradient, t01, "T01 ");
BENCHMARK_CAPTURE(BM_FieldAndGradient, t89, "T89 ");
BENCHMARK_CAPTURE(BM_FieldAndGradient, mead, "Mead");

void BM_FieldOnly(benchmark::State& st, const char* model) {
    set_up(model);
    int i = 0;
    for (auto _ : st) {
        Vec<double, 3> B;
        // It uses the same points as the gradient version, so the difference between the two
        // measures the cost of the gradient.
        CAL_GMMODEL_FIELD(TILT_PI_BLOCK.PSI8, point(i++), B);
        benchmark::DoNotOptimize(B);
    }
}
BENCHMARK_CAPTURE(BM_FieldOnly, igrf, "    ");
BENCHMARK_CAPTURE(BM_FieldOnly, t96, "T96 ");
BENCHMARK_CAPTURE(BM_FieldOnly, t01, "T01 ");
BENCHMARK_CAPTURE(BM_FieldOnly, t89, "T89 ");
BENCHMARK_CAPTURE(BM_FieldOnly, mead, "Mead");

}  // namespace
}  // namespace zyr

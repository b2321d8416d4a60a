// T89c external field: time per evaluation (the column stays loaded, as in a run).
#include <benchmark/benchmark.h>

#include "field/external_models.h"

namespace {

void BM_T89C(benchmark::State& state) {
    zyr::Vec<float, 10> parmod{};
    float bx, by, bz;
    float x = -6.6f;
    for (auto _ : state) {
        zyr::T89C(1, parmod, 0.2f, x, 1.5f, 0.8f, bx, by, bz);
        benchmark::DoNotOptimize(bx);
        benchmark::DoNotOptimize(by);
        benchmark::DoNotOptimize(bz);
        x += 1e-4f;
        if (x > -2.0f) x = -6.6f;
    }
}
BENCHMARK(BM_T89C);

}  // namespace

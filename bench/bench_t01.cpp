// T01_01 external field: time per evaluation over points on a loop inside the magnetosphere,
// at one tilt as in a sounding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "field/external_models.h"

namespace {

void BM_T01_01(benchmark::State& state) {
    zyr::Vec<float, 10> parmod{};
    parmod(1) = 2.5f, parmod(2) = -35.0f, parmod(3) = 2.0f, parmod(4) = -3.0f, parmod(5) = 4.0f, parmod(6) = 5.0f;
    std::vector<float> pts;
    for (int i = 0; i < 64; ++i) {
        const float t = 0.1f * float(i);
        pts.push_back(1.5f + 6.0f * std::cos(t));  // x from about 7.5 down to -4.5
        pts.push_back(0.8f * std::sin(0.5f * t));
        pts.push_back(1.0f + 4.0f * std::sin(t));
    }
    size_t k = 0;
    float bx, by, bz;
    for (auto _ : state) {
        zyr::T01_01(0, parmod, 0.35f, pts[k], pts[k + 1], pts[k + 2], bx, by, bz);
        benchmark::DoNotOptimize(bx);
        benchmark::DoNotOptimize(by);
        benchmark::DoNotOptimize(bz);
        k += 3;
        if (k == pts.size()) k = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_T01_01);

}  // namespace

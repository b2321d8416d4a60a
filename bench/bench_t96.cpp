// T96_01 cost per evaluation, at points that exercise its different paths.
#include <benchmark/benchmark.h>

#include "field/external_models.h"

namespace {

using zyr::Vec;

Vec<float, 10> params() {
    Vec<float, 10> p{};
    p(1) = 2.5f;   // Pdyn
    p(2) = -30.0f; // Dst
    p(3) = 3.0f;   // By
    p(4) = -4.0f;  // Bz
    return p;
}

void run(benchmark::State& state, const float (*pts)[3], int n) {
    const Vec<float, 10> p = params();
    float bx, by, bz;
    int i = 0;
    for (auto _ : state) {
        const float* q = pts[i];
        zyr::T96_01(0, p, 0.2f, q[0], q[1], q[2], bx, by, bz);
        benchmark::DoNotOptimize(bx);
        benchmark::DoNotOptimize(by);
        benchmark::DoNotOptimize(bz);
        i = (i + 1) % n;
    }
}

// A spread of points inside the magnetosphere (both Region-1 representations, bands, tail).
const float kInside[][3] = {{5, 3, 2}, {-10, 4, -3}, {-20, -5, 1}, {2, -1, 4}, {-5, 8, -6},
                            {0.5f, 3, -2}, {-4, -2, 5}, {3, -2, -3}, {-30, 2, 0.5f}, {-12, 0, 2.5f}};
void BM_T96_Inside(benchmark::State& state) { run(state, kInside, 10); }
BENCHMARK(BM_T96_Inside);

// Near the Earth, where field-line traces spend most of their steps.
const float kNear[][3] = {{1.5f, 0.3f, 1.2f}, {-1.2f, 0.8f, 1.9f}, {0.4f, -1.6f, -1.1f}, {2.2f, 0.1f, 0.4f}};
void BM_T96_NearEarth(benchmark::State& state) { run(state, kNear, 4); }
BENCHMARK(BM_T96_NearEarth);

// Outside the magnetopause no module is evaluated.
const float kOutside[][3] = {{20, 3, 1}, {0, 30, -5}, {-40, 5, 35}};
void BM_T96_Outside(benchmark::State& state) { run(state, kOutside, 3); }
BENCHMARK(BM_T96_Outside);

}  // namespace

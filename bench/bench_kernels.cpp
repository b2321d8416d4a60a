// One iteration's kernel rows of an X-mode trace: 60 points, a 10-coefficient fit, on an
// accepted profile along a 2000-point ducted path (every reflection found by bisection).
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "inversion/kernels.h"
#include "inversion/least_squares.h"
#include "support/block_setup.h"

namespace {

using namespace zyr;

// The ducted path follows 300/(1+0.3s) over 2000 points, so FHSTART is its value at s = 0 and
// FHEND is its value at s = RM_EFF (0.4·ln 4 ≈ 0.5545, which gives about 257.2).
void set_up() {
    test::fill_ducted_path(2000, 0.002f, [](float s) { return 300.0f / (1.0f + 0.3f * s); });
    RunControlBlock& rc = RUN_CONTROL_BLOCK;
    rc.DUCT_MODE = 1;
    rc.PROCESS_MODE = 5;
    rc.FHSTART = 300.0f;
    rc.RISTART = 1.5707964f;
    ProfileModelBlock& p = PROFILE_MODEL_BLOCK;
    p.NCOEF = 10;
    p.FSTART = 100.0f;
    p.FEND = 400.0f;
    p.FSTART2 = p.FSTART * p.FSTART;
    p.FEND2 = p.FEND * p.FEND;
    // With FSTART at 100 this is (300 + √130000)/2 ≈ 330.28, which makes FXEND 930.28.
    p.FXSTART = (300.0f + std::sqrt(300.0f * 300.0f + 4 * p.FSTART2)) / 2;
    p.FXEND = (p.FXSTART + 600.0f);
    for (int i = 1; i <= 60; ++i) {
        // This gives 60 frequencies strictly between FXSTART and FXEND, 600/61 ≈ 9.84 apart (FQ(1)
        // ≈ 340.1, FQ(60) ≈ 920.4), with RX running from 0.1 to 6.0.
        p.FQ(i) = p.FXSTART + (p.FXEND - p.FXSTART) * float(i) / 61.0f;
        p.RX(i) = 0.1f * float(i);
    }
    EffectParameters& e = EFFECT_PARAMETERS;
    e.NCOEF_EFF = 1;
    e.FSTART_EFF = p.FSTART;
    e.FEND_EFF = p.FEND;
    e.RM_EFF = 0.4f * std::log(4.0f);
    e.A_EFF(1) = -e.RM_EFF;
    rc.FHEND = 300.0f / (1.0f + 0.3f * e.RM_EFF);
}

void BM_XModeKernelRowsAndSolve(benchmark::State& state) {
    set_up();
    NormalMatrix c{};
    // c is zeroed once and reused on every pass, while root is reset each pass so CHECKH always
    // starts from 0.
    for (auto _ : state) {
        SIKX();
        ESTAB(c);
        int32_t root = 0;
        EQUTN(c, PROFILE_MODEL_BLOCK.NCOEF, PROFILE_MODEL_BLOCK.A, 0.0f, PROFILE_MODEL_BLOCK.RM);
        CHECKH(root);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_XModeKernelRowsAndSolve)->Unit(benchmark::kMicrosecond);

}  // namespace

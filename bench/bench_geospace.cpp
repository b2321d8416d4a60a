// The geospace step of one input file on the example's data: file discovery, Dst month file, both
// ACE files read into the series, the time shift and, for T01, G1 and G2.
#include <benchmark/benchmark.h>

#include <string>

#include "common/blocks_run.h"
#include "common/textfile.h"
#include "geospace/geospace.h"
#include "geospace/geospace_test_util.h"

namespace {

void BM_GeospaceStep(benchmark::State& state, const char* model) {
    using namespace zyr;
    test::set_observation(2005, 3, 15, 12, 34, 57, 789);
    static const std::string folder = std::string(ZYR_SOURCE_DIR) + "/examples/geospace";
    RUN_FILES_BLOCK.GEOSPACE_DIR = folder;
    RUN_FILES_BLOCK.FIELD_MODEL = model;
    run_log().open("/dev/null", TextFile::Mode::Replace);
    mfd_message_file().open("/dev/null", TextFile::Mode::Replace);
    for (auto _ : state) {
        int32_t exit_code = 0;
        GET_GEOSPACE_DATA(exit_code);
        if (exit_code != 0) {
            state.SkipWithError("example geospace data not usable");
            break;
        }
        benchmark::DoNotOptimize(RUN_CONTROL_BLOCK.MODEL_PARAMS);
    }
    run_log().close();
    mfd_message_file().close();
}
BENCHMARK_CAPTURE(BM_GeospaceStep, T96, "T96")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeospaceStep, T01, "T01")->Unit(benchmark::kMillisecond);

}  // namespace

// One whole run of the example sounding (both traces, all files written), per field model.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/driver.h"

namespace {

namespace fs = std::filesystem;

void BM_WholeRun(benchmark::State& state, const char* keyword) {
    const fs::path examples = fs::path(ZYR_SOURCE_DIR) / "examples";
    // Each model keyword gets its own scratch directory, so runs of different models do not write
    // over each other's files; the input is copied with overwrite so a repeated benchmark run
    // still succeeds.
    const fs::path dir = fs::temp_directory_path() / ("zyr_bench_run_" + std::string(keyword));
    fs::create_directories(dir);
    fs::copy_file(examples / "EXAMPLE.RSI", dir / "EXAMPLE.RSI", fs::copy_options::overwrite_existing);
    const fs::path old = fs::current_path();
    // EXAMPLE.RSI is passed as a relative name, so the working directory must be dir before the
    // run; it is restored after the loop.
    fs::current_path(dir);
    std::vector<std::string> args = {"ZYR_NH", "EXAMPLE.RSI", keyword, "5", "1", "0", "0", "10",
                                     (examples / "geospace").string()};
    std::vector<char*> argv;
    // argv points into the strings of args, which stay alive through every ZYR_NH call below.
    for (auto& a : args) argv.push_back(a.data());
    zyr::set_arguments(int(argv.size()), argv.data());
    for (auto _ : state) {
        int32_t exit_code = 0;
        zyr::ZYR_NH(exit_code);
        if (exit_code != 0) state.SkipWithError("the example run failed");
    }
    fs::current_path(old);
}

BENCHMARK_CAPTURE(BM_WholeRun, Mead, "Mead")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, IGRF, "IGRF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, T89, "T89")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, T96, "T96")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRun, T01, "T01")->Unit(benchmark::kMillisecond);

}  // namespace

// Reading a whole daily magnetometer file value by value, as the ACE reader does: open, title,
// then for every record the Epoch (broken down) and the three field components.
#include <benchmark/benchmark.h>

#include <string>

#include "cdf/cdf.h"

namespace {

using namespace zyr::cdf;

void BM_ReadDailyMagnetometerFile(benchmark::State& state) {
    const std::string path = std::string(ZYR_TEST_DATA_DIR) + "/cdf/ace/ac_h0_mfi_20230102_v07.cdf";
    long records = 0;
    for (auto _ : state) {
        CdfId id = nullptr;
        if (CDF_open(path, id) != CDF_OK) {
            state.SkipWithError("magnetometer file not readable");
            return;
        }
        zyr::FText<100> title;
        CDF_get_attr_gentry(id, CDF_get_attr_num(id, "TITLE"), 1, title);
        long epoch = CDF_get_var_num(id, "Epoch"), bgsm = CDF_get_var_num(id, "BGSM");
        records = 0;
        for (long r = 1; r <= 12000; ++r) {
            double t;
            if (CDF_get_var_value(id, epoch, r, 1, t) != CDF_OK) break;
            long y, mo, d, h, mi, s, ms;
            EPOCH_breakdown(t, y, mo, d, h, mi, s, ms);
            float b[3];
            for (int e = 0; e < 3; ++e) CDF_get_var_value(id, bgsm, r, e + 1, b[e]);
            benchmark::DoNotOptimize(b);
            ++records;
        }
        CDF_close(id);
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ReadDailyMagnetometerFile)->Unit(benchmark::kMillisecond);

}  // namespace

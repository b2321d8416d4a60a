// Whole runs of the example sounding with every field-model keyword, and a sounding whose
// first inversion fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";

struct ExampleRun {
    test::RunResult result;
    std::vector<std::string> log;
};

ExampleRun run_example(const std::string& keyword, const std::string& sounding) {
    const std::string dir = test::make_temp_dir("e2e_model");
    test::write_file(dir + "/EXAMPLE.RSI", sounding);
    ExampleRun r;
    r.result = test::run_program(dir, {"EXAMPLE.RSI", keyword, "5", "1", "0", "0", "10", kExamples + "/geospace"});
    r.log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    return r;
}

std::string line_starting(const std::vector<std::string>& log, const std::string& label) {
    for (const auto& l : log)
        if (l.rfind(label, 0) == 0) return l;
    return {};
}

TEST(ModelRuns, EveryKeywordCompletesAndTheExternalModelsChangeTheField) {
    const std::string sounding = test::read_file(kExamples + "/EXAMPLE.RSI");
    ASSERT_FALSE(sounding.empty());
    std::map<std::string, std::string> gyro;
    for (const std::string keyword : {"T96", "T01", "T89", "Mead", "IGRF"}) {
        const ExampleRun r = run_example(keyword, sounding);
        EXPECT_EQ(r.result.status, 0) << keyword << ": " << r.result.err;
        EXPECT_FALSE(line_starting(r.log, "INVERSION COMPLETED FOR TRACE #2").empty()) << keyword;
        EXPECT_FALSE(line_starting(r.log, "--------- VALLEY PARAMETERS -----------").empty()) << keyword;
        ASSERT_FALSE(r.log.empty()) << keyword;
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES") << keyword;
        gyro[keyword] = line_starting(r.log, "             GYRO-FREQUENCY(kHz)=");
        EXPECT_FALSE(gyro[keyword].empty()) << keyword;
    }
    // "IGRF" is no model keyword: the internal field alone.
    for (const char* model : {"T96", "T01", "T89", "Mead"}) EXPECT_NE(gyro[model], gyro["IGRF"]) << model;
}

TEST(ModelRuns, FailedInversionsSetTheStatusOfTheLastFailedTrace) {
    // One trace: 40. Two traces: the second cannot start its valley either, so 41.
    struct Case { bool two; int status; };
    for (const Case c : {Case{false, 40}, Case{true, 41}}) {
        const ExampleRun r = run_example("Mead", test::failing_sounding(c.two));
        EXPECT_EQ(r.result.status, c.status);
        EXPECT_EQ(r.result.err, std::to_string(c.status) + "\n");
        EXPECT_FALSE(line_starting(r.log, "INVERSION FAILED FOR TRACE #1").empty());
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES");
    }
}

}  // namespace
}  // namespace zyr

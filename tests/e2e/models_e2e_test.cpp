// Whole runs of the example sounding with every field-model keyword, and a sounding whose
// first inversion fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// The example's header with trace 1 cut to two points (too few to fit), with or without
// the example's second trace.
std::string failing_sounding(bool keep_trace2) {
    std::string out;
    int records = 0, points = 0, trace = 1;
    for (const auto& line : test::read_lines(kExamples + "/EXAMPLE.RSI")) {
        if (line.rfind("*", 0) != 0 && records < 23) {  // the header
            ++records;
            out += line + "\n";
            continue;
        }
        const bool point = records == 23 && !line.empty() && line[0] != '*';
        if (point && trace == 1 && ++points > 2) continue;
        if (point && trace == 2 && !keep_trace2) continue;
        const bool closing = records == 23 && !point && line.rfind("* TRACES END", 0) != 0 &&
                             line.rfind("* SESSION END", 0) != 0;
        if (closing && trace++ == 2 && !keep_trace2) continue;
        out += line + "\n";
    }
    return out;
}

TEST(ModelRuns, FailedInversionsSetTheStatusOfTheLastFailedTrace) {
    // One trace: 40. Two traces: the second cannot start its valley either, so 41.
    struct Case { bool two; int status; };
    for (const Case c : {Case{false, 40}, Case{true, 41}}) {
        const ExampleRun r = run_example("Mead", failing_sounding(c.two));
        EXPECT_EQ(r.result.status, c.status);
        EXPECT_EQ(r.result.err, std::to_string(c.status) + "\n");
        EXPECT_FALSE(line_starting(r.log, "INVERSION FAILED FOR TRACE #1").empty());
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES");
    }
}

}  // namespace
}  // namespace zyr

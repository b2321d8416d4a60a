// Whole runs of the example sounding with every field-model keyword, and soundings whose
// inversions fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";

struct ExampleRun {
    test::RunResult result;
    std::vector<std::string> log, out;
};

ExampleRun run_example(const std::string& keyword, const std::string& sounding) {
    const std::string dir = test::make_temp_dir("e2e_model");
    test::write_file(dir + "/EXAMPLE.RSI", sounding);
    ExampleRun r;
    r.result = test::run_program(dir, {"EXAMPLE.RSI", keyword, "5", "1", "0", "0", "10", kExamples + "/geospace"});
    r.log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    r.out = test::read_lines(dir + "/EXAMPLE.RSI.OUT");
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

// The standard-error line that names a failed inversion.
std::string failed_inversion_line(int trace, const std::string& input, int code) {
    return "ZYR_NH: the inversion of trace #" + std::to_string(trace) + " of the input file " + input +
           " failed (INVERSION_ERR=" + std::to_string(code) + ")\n";
}

// The code of the run log's last "INVERSION_ERR=" line; 0 when there is none.
int last_inversion_error(const std::vector<std::string>& log) {
    int code = 0;
    for (const auto& l : log)
        if (l.rfind("INVERSION_ERR=", 0) == 0) code = std::stoi(l.substr(14));
    return code;
}

TEST(ModelRuns, FailedInversionsSetTheStatusOfTheLastFailedTrace) {
    // One trace: 40. Two traces: the second cannot start its valley either, so 41. Standard
    // error names the trace and its code before the status.
    struct Case { bool two; int status; };
    for (const Case c : {Case{false, 40}, Case{true, 41}}) {
        const ExampleRun r = run_example("Mead", test::failing_sounding(c.two));
        EXPECT_EQ(r.result.status, c.status);
        const int code = last_inversion_error(r.log);
        EXPECT_GT(code, 0);
        EXPECT_EQ(r.result.err,
                  failed_inversion_line(c.status - 39, "EXAMPLE.RSI", code) + std::to_string(c.status) + "\n");
        EXPECT_FALSE(line_starting(r.log, "INVERSION FAILED FOR TRACE #1").empty());
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES");
    }
}

TEST(ModelRuns, TheStatusOfSeveralFilesNamesTheirLastFailedInversion) {
    // Of two failing files, standard error names the one whose failure the status is, with
    // the code of that trace; a good file after them leaves the line as it is.
    struct Case { Lines list; int status; std::string named; };
    const Case cases[] = {
        {{"ONE.RSI", "TWO.RSI"}, 41, "TWO.RSI"},
        {{"TWO.RSI", "ONE.RSI"}, 40, "ONE.RSI"},
        {{"ONE.RSI", "GOOD.RSI"}, 40, "ONE.RSI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named + " of " + c.list[0] + ", " + c.list[1]);
        const std::string dir = test::make_temp_dir("e2e_model_list");
        test::write_file(dir + "/ONE.RSI", test::failing_sounding(false));
        test::write_file(dir + "/TWO.RSI", test::failing_sounding(true));
        test::write_file(dir + "/GOOD.RSI", test::read_file(kExamples + "/EXAMPLE.RSI"));
        test::write_file(dir + "/FILELIST.TMP", c.list[0] + "\n" + c.list[1] + "\n");
        const auto r = test::run_program(dir, {"*", "Mead", "5", "1", "0", "0", "10", kExamples + "/geospace"});
        EXPECT_EQ(r.status, c.status);
        // The failing file's own run gives the code of its last failed trace.
        const int code = last_inversion_error(run_example("Mead", test::read_file(dir + "/" + c.named)).log);
        EXPECT_EQ(r.err, failed_inversion_line(c.status - 39, c.named, code) + std::to_string(c.status) + "\n");
    }
}

TEST(ModelRuns, TracesWithoutEnoughPointsFailAndWriteNoRows) {
    // A first trace whose every point is left out stays trace 1 and fails; the second is never
    // inverted in its place, and fails as a second trace without the first's profile. A trace
    // densified from three points a few Hz apart keeps too few frequencies to fit.
    struct Case {
        const char* name;
        std::vector<std::string> points;
        bool two;
        int status;
        std::string too_few;
    };
    const Case cases[] = {
        {"first trace left out", {"     1E99    1.000", "     1E99    1.100", "     1E99    1.200"}, true, 41,
         "TOO FEW POINTS TO FIT:   0 DISTINCT FREQUENCIES, NEEDED 10"},
        {"three points a few Hz apart", {"  120.002    0.500", "  120.004    0.600", "  120.006    0.700"}, false, 40,
         "TOO FEW POINTS TO FIT:   5 DISTINCT FREQUENCIES, NEEDED 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExampleRun r = run_example("Mead", test::edited_example(0, c.points, c.two));
        EXPECT_EQ(r.result.status, c.status);
        const auto failed = std::find(r.log.begin(), r.log.end(), "INVERSION FAILED FOR TRACE #1");
        ASSERT_NE(failed, r.log.end());
        EXPECT_EQ(*(failed - 1), c.too_few);
        EXPECT_EQ(*(failed + 1), "INVERSION_ERR=17");
        EXPECT_TRUE(line_starting(r.log, "INVERSION COMPLETED FOR TRACE").empty());
        EXPECT_TRUE(line_starting(r.log, "POINTS USED FOR INVERSION:").empty());
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES");
        EXPECT_EQ(r.out.back(), "* SESSION END");
        EXPECT_EQ(std::find(r.out.begin(), r.out.end(), "* INVERSIONS END"), r.out.end());
    }
}

}  // namespace
}  // namespace zyr

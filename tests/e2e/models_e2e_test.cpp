// Whole runs of the example sounding with every field-model keyword, and soundings whose
// inversions fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/soundings.h"
#include "support/test_support.h"

namespace zyr {
namespace {

namespace fs = std::filesystem;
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

// The standard-error line of a second trace left uninverted by the failed first.
std::string not_inverted_line(const std::string& input, int code) {
    return "ZYR_NH: trace #2 of the input file " + input +
           " was not inverted: its valley starts from the profile of trace #1, and the inversion of trace #1 "
           "failed (INVERSION_ERR=" + std::to_string(code) + ")\n";
}

// The line for a failing sounding below, whose second trace only fails with the first.
std::string failing_sounding_line(int status, const std::string& input, int code) {
    return status == 41 ? not_inverted_line(input, code) : failed_inversion_line(1, input, code);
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
        EXPECT_EQ(r.result.err, failing_sounding_line(c.status, "EXAMPLE.RSI", code) + std::to_string(c.status) + "\n");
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
        EXPECT_EQ(r.err, failing_sounding_line(c.status, c.named, code) + std::to_string(c.status) + "\n");
    }
}

// The example's trace-1 point lines, as the file gives them.
std::vector<std::string> example_trace1_points() {
    std::vector<std::string> points;
    int records = 0;
    for (const auto& line : test::read_lines(kExamples + "/EXAMPLE.RSI")) {
        if (line.rfind("*", 0) == 0) {
            if (records == 23) break;
            continue;
        }
        if (records < 23) ++records;
        else points.push_back(line);
    }
    return points;
}

// A point line of the example's layout.
std::string point_line(double f, double r) {
    char text[40];
    std::snprintf(text, sizeof text, "%9.4f%9.6f", f, r);
    return text;
}

TEST(ModelRuns, TracesWithoutAFitFailAndWriteNoRows) {
    // A first trace whose every point is left out stays trace 1 and fails, after its (empty)
    // points block; the second is never inverted in its place, and fails as a second trace
    // without the first's profile. A trace densified from three points a few Hz apart is fit,
    // but even two coefficients give a profile that still turns.
    struct Case {
        const char* name;
        std::vector<std::string> points;
        bool two;
        int status;
        std::string reason;  // the run-log line that says why
        std::string code;
    };
    const Case cases[] = {
        {"first trace left out", {"     1E99    1.000", "     1E99    1.100", "     1E99    1.200"}, true, 41,
         "TOO FEW POINTS TO FIT:   0 DISTINCT FREQUENCIES, NEEDED  2", "INVERSION_ERR=17"},
        {"three points a few Hz apart", {"  120.002    0.500", "  120.004    0.600", "  120.006    0.700"}, false, 40,
         "FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT", "INVERSION_ERR=14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExampleRun r = run_example("Mead", test::edited_example(0, c.points, c.two));
        EXPECT_EQ(r.result.status, c.status);
        const auto failed = std::find(r.log.begin(), r.log.end(), "INVERSION FAILED FOR TRACE #1");
        ASSERT_NE(failed, r.log.end());
        const auto reason = std::find(r.log.begin(), failed, c.reason);
        ASSERT_NE(reason, failed);
        EXPECT_LE(failed - reason, 2);
        EXPECT_EQ(*(failed + 1), c.code);
        EXPECT_LT(std::find(r.log.begin(), r.log.end(), "POINTS USED FOR INVERSION:"), reason);
        EXPECT_TRUE(line_starting(r.log, "INVERSION COMPLETED FOR TRACE").empty());
        EXPECT_EQ(r.log.back(), "INVERSION COMPLTED FOR ALL TRACES");
        EXPECT_EQ(r.out.back(), "* SESSION END");
        EXPECT_EQ(std::find(r.out.begin(), r.out.end(), "* INVERSIONS END"), r.out.end());
    }
}

TEST(ModelRuns, RepeatedFrequenciesOfALongTraceAreFit) {
    // Nine of the example's frequencies, each written four times with ranges 0.001 RE apart:
    // fewer frequencies than coefficients, so the fit lowers its coefficients to nine, as it
    // always did, and the profile keeps its residual to the last digit.
    const std::vector<std::string> example = example_trace1_points();
    ASSERT_EQ(example.size(), 40u);
    std::vector<std::string> points;
    for (size_t i = 0; i < 33; i += 4) {
        const double f = std::stod(example[i].substr(0, 9)), r = std::stod(example[i].substr(9, 9));
        for (int j = 0; j < 4; ++j) points.push_back(point_line(f, r + 0.001 * j));
    }
    const ExampleRun r = run_example("T96", test::edited_example(0, points, false));
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    EXPECT_TRUE(line_starting(r.log, "TOO FEW POINTS").empty());
    EXPECT_EQ(line_starting(r.log, "ERROR/POINT="), "ERROR/POINT= 0.001683");
    const auto params = std::find(r.log.begin(), r.log.end(), "--------- PROFILE PARAMETERS ----------");
    ASSERT_LT(params + 7, r.log.end());
    // Nine coefficients: five on the first line, four on the second.
    EXPECT_EQ(params[6].size(), 15u + 5 * 10);
    EXPECT_EQ(params[7].size(), 15u + 4 * 10);
    EXPECT_NE(std::find(r.out.begin(), r.out.end(), "* PROFILE END 1  "), r.out.end());
}

TEST(ModelRuns, EarlyEndsThatTurnBackWriteNoProfile) {
    // Fits that keep turning down to two coefficients end early, and fail.
    const std::vector<std::string> example = example_trace1_points();
    std::vector<std::string> falling;  // ranges that fall as the frequency rises
    for (const auto& line : example)
        falling.push_back(point_line(std::stod(line.substr(0, 9)), 3.2 - std::stod(line.substr(9, 9))));
    const ExampleRun r = run_example("T96", test::edited_example(0, falling, false));
    EXPECT_EQ(r.result.status, 40);
    const auto failed = std::find(r.log.begin(), r.log.end(), "INVERSION FAILED FOR TRACE #1");
    ASSERT_NE(failed, r.log.end());
    EXPECT_EQ(*(failed - 2), "FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT");
    EXPECT_EQ(*(failed + 1), "INVERSION_ERR=14");
    EXPECT_NE(line_starting(r.log, "          ROOT=   1"), "");
    EXPECT_EQ(std::find(r.out.begin(), r.out.end(), "* INVERSIONS END"), r.out.end());
}

TEST(ModelRuns, DensifiedPointsFarFromTheirNeighboursAreLeftOut) {
    // Eleven points with two of them 1 Hz apart and 0.001 RE apart in range: the parabolas
    // through that pair shoot off between the points around it. Those midpoints are left out,
    // and the profile fits as well as without the extra point.
    const std::vector<std::string> example = example_trace1_points();
    std::vector<std::string> points(example.begin() + 11, example.begin() + 21);
    const ExampleRun plain = run_example("T96", test::edited_example(0, points, false));
    points.insert(points.begin() + 6, point_line(174.372, 1.722411));
    ASSERT_EQ(points[5], " 174.3710 1.721411");
    const ExampleRun r = run_example("T96", test::edited_example(0, points, false));
    EXPECT_EQ(r.result.status, 0);
    int far = 0;
    for (const auto& line : r.log) far += line.find("   RANGE FAR FROM ITS NEIGHBOURS") != std::string::npos;
    EXPECT_GE(far, 2);
    const auto residual = [](const ExampleRun& run) {
        return std::stod(line_starting(run.log, "ERROR/POINT=").substr(12));
    };
    EXPECT_LT(residual(r), 2.0 * residual(plain));
    // No row of the profile lies beyond the trace's own ranges.
    auto row = std::find(r.out.begin(), r.out.end(), "PROCESS_MODE=5");
    const auto end = std::find(r.out.begin(), r.out.end(), "* PROFILE END 1  ");
    ASSERT_LT(row, end);
    EXPECT_GT(end - row, 20);
    for (++row; row != end; ++row) EXPECT_LT(std::stod(row->substr(0, 8)), 2.0) << *row;
}

TEST(ModelRuns, AFileOfGyrofrequencyZeroTakesTheArgumentOrTheModel) {
    // "FCE ACTUAL" of exactly 0 asks for argument 5; without a positive one the model's value
    // serves, as for a file without the line. Nothing comes from the file before: in a batch
    // after a file measured at 700 kHz the same file gives the same profile as alone.
    const std::string example = test::read_file(kExamples + "/EXAMPLE.RSI");
    const auto with_fce = [&](const std::string& line) {
        std::string s = example;
        s.insert(s.find("* SESSION END"), line + "\n");
        return s;
    };
    const std::string zero = with_fce("FCE ACTUAL:   0.0");
    const auto run = [&](const std::vector<std::pair<std::string, std::string>>& files, const std::string& fh) {
        const std::string dir = test::make_temp_dir("e2e_fce");
        fs::create_directory(dir + "/in");
        std::string list;
        for (const auto& [name, text] : files) {
            test::write_file(dir + "/in/" + name, text);
            list += name + "\n";
        }
        test::write_file(dir + "/FILELIST.TMP", list);
        const auto r = test::run_program(dir, {"in/*", "T96", "5", "1", fh, "0", "10", kExamples + "/geospace"});
        return std::make_pair(r, dir);
    };
    const std::string fhstart = "FHSTART, FHEND=";
    const auto [model, model_dir] = run({{"B.RSI", example}}, "0");
    const auto [alone, alone_dir] = run({{"B.RSI", zero}}, "0");
    const auto [after, after_dir] = run({{"A.RSI", with_fce("FCE ACTUAL: 700.0")}, {"B.RSI", zero}}, "0");
    const auto [given, given_dir] = run({{"B.RSI", zero}}, "20");
    EXPECT_EQ(model.status, 0);
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(given.status, 0);
    const std::string pro = test::read_file(model_dir + "/in/B.RSI.PRO");
    ASSERT_FALSE(pro.empty());
    EXPECT_EQ(test::read_file(alone_dir + "/in/B.RSI.PRO"), pro);
    EXPECT_EQ(test::read_file(after_dir + "/in/B.RSI.PRO"), pro);
    EXPECT_NE(line_starting(test::read_lines(given_dir + "/ZYR_INVERSION.LOG"), fhstart).find("   20.000000"),
              std::string::npos);
    EXPECT_NE(line_starting(test::read_lines(alone_dir + "/ZYR_INVERSION.LOG"), fhstart),
              line_starting(test::read_lines(given_dir + "/ZYR_INVERSION.LOG"), fhstart));
}

TEST(ModelRuns, TheReadmesTraceFilesRunToTheirProfiles) {
    // The trace files the README explains run as typed there and invert every trace.
    const struct {
        const char* name;
        int traces;
    } cases[] = {{"ONE_TRACE.RSI", 1}, {"TWO_TRACES.RSI", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = test::read_file(kExamples + "/trace-files/" + c.name);
        ASSERT_FALSE(text.empty());
        const ExampleRun r = run_example("T96", text);
        EXPECT_EQ(r.result.status, 0) << r.result.err;
        for (int t = 1; t <= 2; ++t)
            EXPECT_EQ(line_starting(r.log, "INVERSION COMPLETED FOR TRACE #" + std::to_string(t)).empty(), t > c.traces);
    }
    // Their points written as %10.4f%10.6f, as the README warns, take the wrong columns and the
    // first trace's fit fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " written as %10.4f%10.6f");
        std::string wide;
        int records = 0;
        for (const auto& line : test::read_lines(kExamples + "/trace-files/" + c.name)) {
            double f = 0.0, range = 0.0;
            if (records == 23 && line.rfind("*", 0) != 0 && std::sscanf(line.c_str(), "%lf%lf", &f, &range) == 2) {
                char point[32];
                std::snprintf(point, sizeof point, "%10.4f%10.6f", f, range);
                wide += std::string(point) + "\n";
                continue;
            }
            if (records < 23 && line.rfind("*", 0) != 0) ++records;
            wide += line + "\n";
        }
        const ExampleRun w = run_example("T96", wide);
        EXPECT_EQ(w.result.status, 39 + c.traces);
        EXPECT_EQ(line_starting(w.log, "INVERSION_ERR="), "INVERSION_ERR=14");
    }
}

// The README's two-trace file with the point lines of trace `trace` edited by `edit`.
std::string edited_two_traces(int trace, const std::function<void(Lines&)>& edit) {
    Lines lines = test::read_lines(kExamples + "/trace-files/TWO_TRACES.RSI");
    const auto closing = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("* END OF TRACE " + std::to_string(trace), 0) == 0;
    });
    auto first = closing;
    while (first != lines.begin() && (first - 1)->rfind("*", 0) != 0) --first;
    Lines points(first, closing);
    edit(points);
    Lines out(lines.begin(), first);
    out.insert(out.end(), points.begin(), points.end());
    out.insert(out.end(), closing, lines.end());
    std::string text;
    for (const auto& l : out) text += l + "\n";
    return text;
}

TEST(ModelRuns, EveryFailedTraceSaysWhyAndNoPointIsLeftOutInSilence) {
    // Each case gives its status, the run-log lines that say what happened (in their order, each
    // the start of a line) and the standard-error line.
    struct Case {
        const char* name;
        std::string sounding;
        int status;
        Lines lines;
        std::string err;
        std::string absent = {};  // the start of a line the log must not hold
    };
    const std::string not_inverted =
        "TRACE #2 NOT INVERTED: ITS VALLEY STARTS FROM THE PROFILE OF TRACE #1, WHOSE INVERSION FAILED";
    const Case cases[] = {
        {"a fit that still turns at two coefficients, by a fall under 0.0005 RE",
         test::read_file(std::string(ZYR_TEST_DATA_DIR) + "/trace/early_end_noisy.rsi"), 41,
         {"INVERSION COMPLETED FOR TRACE #1", "INVERSION STARTED FOR TRACE #2",
          "FIT STILL TURNS AT TWO COEFFICIENTS: NO MONOTONIC FIT", " LARGEST FALL: FROM R=",
          "INVERSION FAILED FOR TRACE #2", "INVERSION_ERR=14"},
         failed_inversion_line(2, "EXAMPLE.RSI", 14)},
        {"two points whose profile ends before its start",
         edited_two_traces(2, [](Lines& p) { p = {" 121.2955 2.315549", " 205.6213 1.597869"}; }), 41,
         {"INVERSION COMPLETED FOR TRACE #1", "PROFILE ENDS BEFORE ITS START AT NCOEF= 3: NO MONOTONIC FIT",
          "      RS, RM  =    1.502017    1.493434", "INVERSION FAILED FOR TRACE #2", "INVERSION_ERR=14"},
         failed_inversion_line(2, "EXAMPLE.RSI", 14)},
        {"a one-point trace 1 before a good trace 2", test::failing_sounding(true), 41,
         {"TOO FEW POINTS TO FIT:   1 DISTINCT FREQUENCIES, NEEDED  2", "INVERSION FAILED FOR TRACE #1",
          "INVERSION_ERR=17", "INVERSION STARTED FOR TRACE #2", not_inverted, "INVERSION FAILED FOR TRACE #2",
          "INVERSION_ERR=17"},
         not_inverted_line("EXAMPLE.RSI", 17)},
        {"a point at 0 kHz inside trace 1",
         edited_two_traces(1, [](Lines& p) { p.insert(p.begin() + 3, "   0.0000 0.500000"); }), 0,
         {"TRACE #1: 5 POINTS AFTER A POINT AT 0 KHZ LEFT OUT", "  NUM_PLASMAGRAM=",
          "INVERSION COMPLETED FOR TRACE #1", "INVERSION COMPLETED FOR TRACE #2"},
         ""},
        {"a point at 0 kHz inside trace 2: below trace 1's start, it is left out and cuts nothing",
         edited_two_traces(2, [](Lines& p) { p.insert(p.begin() + 3, "   0.0000 0.500000"); }), 0,
         {"INVERSION COMPLETED FOR TRACE #1", "  FXSTART=  108.840935    NFQX=  57", "INVERSION COMPLETED FOR TRACE #2"},
         "", "TRACE #2:"},
        {"a blank line before trace 1", edited_two_traces(1, [](Lines& p) { p.insert(p.begin(), ""); }), 41,
         {"TRACE #1: 8 POINTS AFTER A POINT AT 0 KHZ LEFT OUT", "TOO FEW POINTS TO FIT:   1 DISTINCT FREQUENCIES",
          "INVERSION FAILED FOR TRACE #1", "INVERSION_ERR=17", not_inverted, "INVERSION FAILED FOR TRACE #2",
          "INVERSION_ERR=17"},
         not_inverted_line("EXAMPLE.RSI", 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExampleRun r = run_example("T96", c.sounding);
        EXPECT_EQ(r.result.status, c.status);
        EXPECT_EQ(r.result.err, c.err + (c.status ? std::to_string(c.status) + "\n" : ""));
        auto at = r.log.begin();
        for (const auto& want : c.lines) {
            at = std::find_if(at, r.log.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; });
            ASSERT_NE(at, r.log.end()) << want;
            ++at;
        }
        if (!c.absent.empty()) {
            EXPECT_EQ(line_starting(r.log, c.absent), "");
        }
    }
    // The fall of the first case stays under the margin that used to let such profiles through.
    // It is too small for the distances' six decimals, which show none: its size, last, does.
    const ExampleRun r = run_example("T96", cases[0].sounding);
    const std::string fall = line_starting(r.log, " LARGEST FALL: FROM R=");
    ASSERT_EQ(fall.size(), 98u) << fall;
    EXPECT_LT(std::stod(fall.substr(22, 10)) - std::stod(fall.substr(55, 10)), 0.0005) << fall;
    EXPECT_EQ(fall.substr(82, 6), " FALL=") << fall;
    const double size = std::stod(fall.substr(88));
    EXPECT_GT(size, 0.0) << fall;
    EXPECT_LT(size, 1e-6) << fall;
}

TEST(ModelRuns, APointAt0kHzCutsALongTraceWhateverRanBefore) {
    // A trace of 35 points, then one at 0 kHz and five more: too long to densify, it is fitted on
    // its first 35 points, in a run of its own as after another sounding, whose ranges must not
    // stand in for the five points cut.
    Lines points = example_trace1_points();
    points.insert(points.begin() + 35, "   0.0000 0.500000");
    const std::string cut = test::edited_example(0, points, false);
    const std::string dir = test::make_temp_dir("e2e_zero_cut");
    test::write_file(dir + "/GOOD.RSI", test::example_sounding());
    test::write_file(dir + "/CUT.RSI", cut);
    test::write_file(dir + "/FILELIST.TMP", "GOOD.RSI\nCUT.RSI\n");
    ASSERT_EQ(test::run_program(dir, {"*", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"}).status, 0);
    const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    const auto cut_file = std::find(log.begin(), log.end(), " INPUT FILE=CUT.RSI");
    ASSERT_NE(cut_file, log.end());
    const Lines cut_log(cut_file, log.end());
    EXPECT_EQ(line_starting(cut_log, "TRACE #1:"), "TRACE #1: 5 POINTS AFTER A POINT AT 0 KHZ LEFT OUT");
    EXPECT_EQ(line_starting(cut_log, "  FXSTART="), "  FXSTART=  108.840935    NFQX=  35");
    const ExampleRun alone = run_example("T96", cut);
    EXPECT_EQ(alone.result.status, 0);
    EXPECT_EQ(line_starting(alone.log, "  FXSTART="), "  FXSTART=  108.840935    NFQX=  35");
    // The same profile either way.
    const auto inversions = [](const Lines& out) {
        return Lines(std::find_if(out.begin(), out.end(),
                                  [](const std::string& l) { return l.rfind("* INVERSIONS START", 0) == 0; }),
                     out.end());
    };
    const Lines listed = inversions(test::read_lines(dir + "/CUT.RSI.OUT"));
    EXPECT_GT(listed.size(), 20u);
    EXPECT_EQ(listed, inversions(alone.out));
}

}  // namespace
}  // namespace zyr

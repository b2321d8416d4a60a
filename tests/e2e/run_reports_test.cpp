// Whole runs of soundings and data folders with one fault each, checked for what the run says
// about it (the line that closed a trace, where the previous day's ACE file was looked for) and
// for what it fits (no densified point drawn from a point without a range, a long trace as it is).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/geospace_fixtures.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";

struct Point {
    double f, r;
};

// The lines of a text, and a text of lines.
Lines lines_of(const std::string& text) {
    Lines lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}
std::string text_of(const Lines& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// An example file with its line `number` (from 1) written as `line`.
std::string with_line(const std::string& file, size_t number, const std::string& line) {
    Lines lines = lines_of(test::read_file(kExamples + "/" + file));
    EXPECT_GE(lines.size(), number);
    if (lines.size() >= number) lines[number - 1] = line;
    return text_of(lines);
}

// TWO_TRACES.RSI with the far trace written first, closed by a line that is neither a point
// nor a comment (line 34): the reader puts the near trace first again.
std::string far_trace_first() {
    const Lines lines = lines_of(test::read_file(kExamples + "/trace-files/TWO_TRACES.RSI"));
    if (lines.size() < 46) return "";
    Lines out(lines.begin(), lines.begin() + 25);                         // header and the ruler
    out.insert(out.end(), lines.begin() + 34, lines.begin() + 42);        // the far trace's points
    out.push_back("FAR TRACE ENDS HERE");
    out.insert(out.end(), lines.begin() + 25, lines.begin() + 33);        // the near trace's points
    out.push_back("* END OF TRACE 1");
    out.insert(out.end(), lines.begin() + 43, lines.end());               // * TRACES END onward
    return text_of(out);
}

// EXAMPLE.RSI with 960 comment lines before trace 1's points, which the reader passes over,
// and trace 1 closed at line 1025 by a line that is not a point.
std::string closed_at_line_1025() {
    Lines lines = lines_of(test::read_file(kExamples + "/EXAMPLE.RSI"));
    if (lines.size() < 65 || lines[64] != "* END OF TRACE 1") return "";
    lines[64] = "END1";
    lines.insert(lines.begin() + 24, 960, "*");
    return text_of(lines);
}

// EXAMPLE.RSI with a trace 1 of 45 points, 30 of them without a range: its 40 points (lines
// 25-64), of which only 15 keep their ranges, then 5 more points.
std::string long_trace_mostly_without_ranges() {
    const std::set<int> kept = {1, 3, 6, 9, 12, 14, 17, 20, 23, 26, 28, 31, 34, 37, 40};
    Lines lines = lines_of(test::read_file(kExamples + "/EXAMPLE.RSI"));
    if (lines.size() < 65 || lines[64] != "* END OF TRACE 1") return "";
    for (int i = 1; i <= 40; ++i)
        if (!kept.count(i)) lines[23 + i].replace(9, 9, "-1.000000");
    lines.insert(lines.begin() + 64, {" 340.0000-1.000000", " 350.0000-1.000000", " 360.0000 0.000000",
                                      " 370.0000-1.000000", " 380.0000-1.000000"});
    return text_of(lines);
}

// The X-mode points of the first "POINTS USED FOR INVERSION:" block of a run log.
std::vector<Point> fitted_points(const Lines& log) {
    std::vector<Point> points;
    auto at = std::find(log.begin(), log.end(), "POINTS USED FOR INVERSION:");
    if (at == log.end()) return points;
    at = std::find_if(at, log.end(), [](const std::string& l) { return l.rfind("  FXSTART=", 0) == 0; });
    for (++at; at < log.end() && !at->empty() && (*at)[0] == '('; ++at)
        for (size_t p = 0; p + 17 <= at->size(); p += 17)  // "(" F8.3 F7.3 ")"
            points.push_back({std::atof(at->substr(p + 1, 8).c_str()), std::atof(at->substr(p + 9, 7).c_str())});
    return points;
}

// Geospace data of the example's observation, or of another date with or without its previous day.
void example_data(const std::string& root) { fs::copy(kExamples + "/geospace", root, fs::copy_options::recursive); }
std::function<void(const std::string&)> day_data(int month, int day, bool previous_day, const std::string& remove = "",
                                                 const std::string& moved_to = "") {
    return [=](const std::string& root) {
        ASSERT_TRUE(test::make_geospace_day(root, 2005, month, day, 64, previous_day));
        if (moved_to.empty() && !remove.empty()) fs::remove(root + "/" + remove);
        if (!moved_to.empty()) fs::rename(root + "/" + remove, root + "/" + moved_to);
    };
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

TEST(RunReports, WhatARunSaysOfOneFault) {
    struct Case {
        const char* what;
        std::string sounding;
        std::function<void(const std::string&)> data;  // writes the geospace data folder
        int status;
        Lines log;        // starts of run-log lines, in this order
        std::string err;  // standard error, whole; <ROOT> stands for the data folder
        std::vector<Point> trace = {};  // when given, the trace's points with a range: every
                                        // point fitted lies between the ranges of the two around it
    };
    const std::string example = test::read_file(kExamples + "/EXAMPLE.RSI");
    const std::string on_march_1 = with_line("EXAMPLE.RSI", 2, "2005 03 01  060  00 30 00 000");
    const std::string failed_trace2 =
        "ZYR_NH: the inversion of trace #2 of the input file S.RSI failed (INVERSION_ERR=14)\n41\n";
    const std::string no_imf = "ZYR_NH: geospace data for the input file S.RSI: FAIL TO OPEN CDF FILE FOR IMF DATA. "
                               "NO SUCH FILE OR FILE CORRUPTED (looked for ";
    const Case cases[] = {
        {"an unreadable point line in trace 1 closes it: the rest is read as trace 2",
         with_line("EXAMPLE.RSI", 53, " 243.9548 2.32481*"), example_data, 41,
         {" INPUT FILE=S.RSI", "TRACE #1 CLOSED AT LINE  53 BY A LINE THAT IS NOT A POINT:  243.9548 2.32481*",
          "OUTPUT FILE=S.RSI.OUT"},
         failed_trace2},
        {"a point line with a tab closes trace 2; the control byte is shown",
         with_line("trace-files/TWO_TRACES.RSI", 37, " 153.8341\t2.816771"), example_data, 41,
         {"TRACE #2 CLOSED AT LINE  37 BY A LINE THAT IS NOT A POINT:  153.8341\\x092.816771", "OUTPUT FILE="},
         failed_trace2},
        {"the closing line of a trace that the reader puts second is named with that trace", far_trace_first(),
         example_data, 0, {"TRACE #2 CLOSED AT LINE  34 BY A LINE THAT IS NOT A POINT: FAR TRACE ENDS HERE"}, ""},
        {"a comment closing a trace is no fault", example, example_data, 0, {"OUTPUT FILE="}, ""},
        {"a range of 0 in a short trace: no densified point is drawn from it",
         with_line("trace-files/ONE_TRACE.RSI", 30, " 195.0230 0.000000"), example_data, 0,
         {"POINTS USED FOR INVERSION:", "  FXSTART=  108.840935    NFQX=  49", "INVERSION COMPLETED FOR TRACE #1"}, "",
         {{111.4365, 0.374713}, {128.1717, 0.991719}, {147.4201, 1.362684}, {169.5592, 1.665497},
          {224.3110, 2.182847}, {257.9973, 2.417015}, {296.7425, 2.640000}}},
        {"00:30 on 1 March without the IMF file of 28 February: both month folders are named", on_march_1,
         day_data(3, 1, true, "2005-02/ac_h0_mfi_20050228_v01.cdf"), 4,
         {"ERROR: Reading Kp index not implemented",
          "ERROR: FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"},
         no_imf + "<ROOT>/2005-03/ac_h0_mfi_20050228_v01.cdf and <ROOT>/2005-02/ac_h0_mfi_20050228_v*.cdf)\n4\n"},
        {"00:30 on 15 March without the IMF file of the 14th: its one month folder is named once",
         with_line("EXAMPLE.RSI", 2, "2005 03 15  074  00 30 00 000"), day_data(3, 15, false), 4,
         {"ERROR: FAIL TO OPEN CDF FILE FOR IMF DATA. NO SUCH FILE OR FILE CORRUPTED"},
         no_imf + "<ROOT>/2005-03/ac_h0_mfi_20050314_v*.cdf)\n4\n"},
        {"the IMF file of 28 February, of another version, in the February folder is found", on_march_1,
         day_data(3, 1, true, "2005-02/ac_h0_mfi_20050228_v01.cdf", "2005-02/ac_h0_mfi_20050228_v03.cdf"), 41,
         {"ERROR: Reading Kp index not implemented", "INVERSION FAILED FOR TRACE #2"}, failed_trace2},
        {"a closing line past line 999 keeps a blank before its number", closed_at_line_1025(), example_data, 0,
         {" INPUT FILE=S.RSI", "TRACE #1 CLOSED AT LINE 1025 BY A LINE THAT IS NOT A POINT: END1",
          "OUTPUT FILE=S.RSI.OUT"},
         ""},
        {"a trace of 30 points or more is fitted as it is: only its points with a range, none added",
         long_trace_mostly_without_ranges(), example_data, 0,
         {"POINTS USED FOR INVERSION:", "  FXSTART=  108.840935    NFQX=  15",
          "( 111.437  0.375)( 117.851  0.689)( 128.172  0.992)( 139.396  1.226)( 151.604  1.427)",
          "( 160.330  1.550)( 174.371  1.721)( 189.641  1.883)( 206.249  2.036)( 224.311  2.183)",
          "( 237.223  2.278)( 257.997  2.417)( 280.591  2.552)( 305.164  2.683)( 331.888  2.811)",
          "  FZSTART=", "INVERSION COMPLETED FOR TRACE #1"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test::make_temp_dir("e2e_reports");
        const std::string root = dir + "/geospace";
        c.data(root);
        test::write_file(dir + "/S.RSI", c.sounding);
        const auto r = test::run_program(dir, {"S.RSI", "T96", "5", "1", "0", "0", "10", root});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, replace_all(c.err, "<ROOT>", root));
        const Lines log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
        auto at = log.begin();
        for (const auto& want : c.log) {
            at = std::find_if(at, log.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; });
            ASSERT_NE(at, log.end()) << want;
            ++at;
        }
        // Only a line that is neither a point nor a comment is named as closing a trace.
        const auto closing = [](const std::string& l) { return l.find(" CLOSED AT LINE") != std::string::npos; };
        const auto named = std::count_if(c.log.begin(), c.log.end(), closing);
        EXPECT_EQ(std::count_if(log.begin(), log.end(), closing), named);
        if (c.trace.empty()) continue;
        const std::vector<Point> fitted = fitted_points(log);
        ASSERT_FALSE(fitted.empty());
        for (const Point& p : fitted) {
            const auto above = std::find_if(c.trace.begin(), c.trace.end(), [&](const Point& t) { return t.f >= p.f - 0.001; });
            ASSERT_NE(above, c.trace.end()) << p.f;
            const Point& below = above == c.trace.begin() ? *above : *(above - 1);
            EXPECT_GE(p.r, std::min(below.r, above->r) - 0.001) << p.f;
            EXPECT_LE(p.r, std::max(below.r, above->r) + 0.001) << p.f;
        }
    }
}

}  // namespace
}  // namespace zyr

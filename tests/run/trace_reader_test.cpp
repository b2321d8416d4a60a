/*
 * Tests of READ_TRACEDATA, which reads one sounding: a date line, 22 further header records, up to
 * two traces of frequency and range points closed by "*" lines, and a closing part that ends at "*
 * SESSION END". The reader fills the global time, orbit, trace and run-control blocks, echoes the
 * lines it reads to the output file and writes notes on dropped points to the run log. It also
 * puts the trace with the smaller mean range over the band both traces cover first. The helpers
 * build a file from lines, run the reader and return the echo; the tests then check the status,
 * the points and the echo.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/textfile.h"
#include "run/trace_reader.h"
#include "support/test_support.h"

namespace zyr {
namespace {

using Lines = std::vector<std::string>;

// The 23 header records of a valid sounding (2005-03-15, day 74).
Lines header() {
    // The first record gives the date and time. Record 2 is km per Earth radius, and record 3
    // starts with the satellite distance. Records 4-6, 7-9 and 10-12 hold the GEI, GSM and SM
    // positions in km, and records 13-14 the longitude and latitude. Records 15-17, 18-20 and
    // 21-23 hold the GEI, GSM and SM z vectors, as HeaderFieldsAndDateLineSearch checks.
    return {
        "2005 03 15  074  12 34 56 789",
        " 6371.200000",
        "  23839.1    0.000",
        "  12742.4    0.000",
        "  19113.6    0.000",
        "  -6371.2    0.000",
        "  12000.0    0.000",
        "  20000.0    0.000",
        "   1000.0    0.000",
        "  11000.0    0.000",
        "  20000.0    0.000",
        "   5000.0    0.000",
        "  120.500",
        "  -10.250",
        "    0.000000",
        "    0.000000",
        "    1.000000",
        "    0.100000",
        "    0.200000",
        "    0.974679",
        "    0.300000",
        "    0.400000",
        "    0.866025",
    };
}

std::string pt(double f, double r) {
    char b[32];
    std::snprintf(b, sizeof b, "%9.3f%9.3f", f, r);
    return b;
}

Lines cat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string join(const Lines& lines, const char* eol = "\n") {
    std::string s;
    for (const auto& l : lines) s += l + eol;
    return s;
}

// Runs the reader on the given file text; returns the lines written to the output file.
Lines read_text(const std::string& text) {
    // One directory serves every call: each call rewrites in.rsi and replaces the output file. The
    // reader's results are left in the global blocks, read through TB and RC.
    static const std::string dir = test::make_temp_dir("trace_reader");
    test::write_file(dir + "/in.rsi", text);
    TextFile in, out;
    EXPECT_TRUE(in.open(dir + "/in.rsi", TextFile::Mode::MustExist));
    EXPECT_TRUE(out.open(dir + "/in.rsi.OUT", TextFile::Mode::Replace));
    READ_TRACEDATA(in, out);
    in.close();
    out.close();
    return test::read_lines(dir + "/in.rsi.OUT");
}

Lines read_lines_of(const Lines& lines) { return read_text(join(lines)); }

// Read-only views of the global blocks the reader fills, used only for checking.
const auto& TB = TRACE_BLOCK;
const auto& RC = RUN_CONTROL_BLOCK;

struct GrammarCase {
    const char* what;
    Lines file;
    int status;
    int npts1;
    int npts2;
};

TEST(TraceReader, GrammarOfTheFile) {
    const Lines h = header();
    Lines h_blank5 = h;  // a blank line taken as record 5 (not a group start) reads as zero
    h_blank5[4] = "";
    Lines h_comment5 = h;
    h_comment5[4] = "* not allowed here";
    Lines h_bad9 = h;
    h_bad9[8] = "   1000.0    x.000";
    Lines h_group_comments = h;
    // The insertions go from the back to the front, so each index still points into the original
    // header: before records 21, 13, 4 and 2, the group starts where blank and comment lines are
    // allowed.
    h_group_comments.insert(h_group_comments.begin() + 20, {"* SM", ""});
    h_group_comments.insert(h_group_comments.begin() + 12, {"", "* geographic"});
    h_group_comments.insert(h_group_comments.begin() + 3, {"* GEI", "   "});
    h_group_comments.insert(h_group_comments.begin() + 1, {"*", ""});
    Lines h_short = h;
    h_short.resize(10);
    Lines h_km0 = h;  // infinite distances, but the reading goes on
    h_km0[1] = "    0.000000";
    Lines h_bad_month = h;
    h_bad_month[0] = "2005 13 15  074  12 34 56 789";

    // Statuses seen: 0 for a full read, 1 when the file ends in the closing part, 100 when it ends
    // in the header or trace part, and 99 for such an early end with an invalid date.
    const GrammarCase cases[] = {
        {"one trace", cat(h, {pt(100, 2), pt(150, 1.8), pt(200, 1.5), "* END 1", "* TRACES END", "* SESSION END"}),
         0, 3, 0},
        {"two traces", cat(h, {pt(100, 1), pt(200, 1.2), "* END 1", "* between", pt(110, 2), pt(190, 2.4), "x",
                               "* SESSION END"}),
         0, 2, 2},
        {"comments and text before the first point are passed over",
         cat(h, {"* trace 1", "text line", pt(100, 1), "* END 1", "* TRACES END", "* SESSION END"}), 0, 1, 0},
        {"blank and comment lines before header groups", cat(h_group_comments, {pt(100, 1), "*", "* TRACES END",
                                                                                "* SESSION END"}),
         0, 1, 0},
        {"blank line as a non-group record reads as zero",
         cat(h_blank5, {pt(100, 1), "*", "* TRACES END", "* SESSION END"}), 0, 1, 0},
        {"comment line as a non-group record ends the sounding",
         cat(h_comment5, {pt(100, 1), "*", "* TRACES END", "* SESSION END"}), 0, 0, 0},
        {"record that fails to parse ends the sounding",
         cat(h_bad9, {pt(100, 1), "*", "* TRACES END", "* SESSION END"}), 0, 0, 0},
        {"trace 1 ended directly by TRACES END has no points",
         cat(h, {pt(100, 1), pt(200, 1), "* TRACES END", "* SESSION END"}), 0, 0, 0},
        {"trace 2 ended directly by TRACES END has no points",
         cat(h, {pt(100, 1), "*", pt(200, 2), "* TRACES END", "* SESSION END"}), 0, 1, 0},
        {"TRACES END with text after it is an ordinary line",
         cat(h, {pt(100, 1), "* TRACES END here", "* TRACES END", "* SESSION END"}), 0, 1, 0},
        {"blank line after trace 1 starts trace 2",
         cat(h, {pt(100, 1), "*", "", "*", "* SESSION END"}), 0, 1, 1},
        {"blank line between points is a point", cat(h, {pt(100, 1), "", pt(200, 1), "*", "* TRACES END",
                                                         "* SESSION END"}),
         0, 3, 0},
        {"paired INVERSIONS lines drop the section between",
         cat(h, {pt(100, 1), "*", "* TRACES END", "* INVERSIONS", "* SESSION END inside", "* INVERSIONS END",
                 "* SESSION END"}),
         0, 1, 0},
        {"an unpaired INVERSIONS line drops the rest: end of file in the closing part",
         cat(h, {pt(100, 1), "*", "* TRACES END", "* INVERSIONS", "* SESSION END"}), 1, 1, 0},
        {"end of file in the closing part", cat(h, {pt(100, 1), "*", "* TRACES END", "FCE ACTUAL:  12.0"}), 1, 1,
         0},
        {"zero km per Earth radius", cat(h_km0, {pt(100, 1), "*", "* TRACES END", "* SESSION END"}), 0, 1, 0},
        {"end of file in the header", h_short, 100, 0, 0},
        {"end of file in the trace part", cat(h, {pt(100, 1), pt(200, 1)}), 100, 0, 0},
        {"SESSION END inside the trace part closes a trace only", cat(h, {pt(100, 1), "* SESSION END"}), 100, 1,
         0},
        {"end of file in the trace part with an invalid date", cat(h_bad_month, {pt(100, 1)}), 99, 0, 0},
    };
    // Blocks carry over between cases; PointsAndEchoOfTheSession shows that each reading clears
    // the traces first.
    for (const auto& c : cases) {
        read_lines_of(c.file);
        EXPECT_EQ(RC.TRACE_READ_STATUS, c.status) << c.what;
        EXPECT_EQ(TB.NPTS(1), c.npts1) << c.what;
        EXPECT_EQ(TB.NPTS(2), c.npts2) << c.what;
    }
}

TEST(TraceReader, HeaderFieldsAndDateLineSearch) {
    // Lines before the date line are skipped but echoed. file[4] is the header's first record,
    // rewritten with slashes and colons, and it still gives the same eight numbers.
    Lines file = cat({"garbage before the date", "2005-03-15 is the date", "* comment", ""}, header());
    file[4] = "2005/03/15  074  12:34:56.789";
    const Lines out = read_lines_of(cat(file, {pt(100, 1), "*", "* TRACES END", "* SESSION END"}));
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    const auto& ut = UT_TIME_BLOCK;
    EXPECT_EQ((std::vector<int>{ut.YEAR, ut.MONTH, ut.DATE, ut.IDAY, ut.HOUR, ut.MIN, ut.SEC, ut.MSEC}),
              (std::vector<int>{2005, 3, 15, 74, 12, 34, 56, 789}));
    const auto& so = SAT_ORBIT_BLOCK;
    EXPECT_EQ(so.KM_PER_RE, 6371.2f);
    // Positions are divided by KM_PER_RE in single precision.
    EXPECT_EQ(so.RSAT, 23839.1f / 6371.2f);
    EXPECT_EQ(so.SAT_GEI(1), 12742.4f / 6371.2f);
    EXPECT_EQ(so.SAT_GEI(3), -6371.2f / 6371.2f);
    EXPECT_EQ(so.SAT_GSM(2), 20000.0f / 6371.2f);
    EXPECT_EQ(so.SAT_SM(3), 5000.0f / 6371.2f);
    EXPECT_EQ(so.GEO_LON, 120.5f);
    EXPECT_EQ(so.GEO_LAT, -10.25f);
    EXPECT_EQ(so.SATZ_GEI(3), 1.0f);
    EXPECT_EQ(so.SATZ_GSM(3), 0.974679f);
    EXPECT_EQ(so.SATZ_SM(1), 0.3f);
    // Passed-over lines are echoed too.
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], "garbage before the date");
    EXPECT_EQ(out[4], "2005/03/15  074  12:34:56.789");
}

TEST(TraceReader, DateTestOfAnEarlyEndUsesTheLastDateRead) {
    // No date line in the file: the time left from the previous file decides 99 or 100.
    UT_TIME_BLOCK = UtTimeBlock{};
    // With an empty or dateless file, the zeroed time and a year of 3001 give 99, and the valid
    // 2004, day 366 time gives 100.
    read_text("");
    EXPECT_EQ(RC.TRACE_READ_STATUS, 99);
    read_text("no date here\n");
    EXPECT_EQ(RC.TRACE_READ_STATUS, 99);
    UT_TIME_BLOCK = UtTimeBlock{2004, 366, 12, 31, 0, 0, 0, 0};
    read_text("no date here\n");
    EXPECT_EQ(RC.TRACE_READ_STATUS, 100);
    UT_TIME_BLOCK = UtTimeBlock{3001, 1, 1, 1, 0, 0, 0, 0};
    read_text("");
    EXPECT_EQ(RC.TRACE_READ_STATUS, 99);
}

TEST(TraceReader, PointsAndEchoOfTheSession) {
    // 300 characters long; the echo keeps only its first 256.
    const std::string long_line = "* " + std::string(298, 'x');
    const Lines file = cat(header(), {
                                         "* trace one   ",
                                         pt(100, 2.5) + "  ignored columns",
                                         "",
                                         pt(300, 1.125),
                                         "* end of trace one",
                                         pt(120, 3.5),
                                         "      125     5000",  // implied decimals: 0.125, 5.0
                                         long_line,
                                         "   ",
                                         "* TRACES END",
                                         "* INVERSIONS",
                                         "inside",
                                         "* INVERSIONS",
                                         "FCE ACTUAL:  45.6   ",
                                         "a note",
                                         "* SESSION END 2005-03-15   ",
                                         "after the end",
                                     });
    // Left from an earlier sounding: every reading starts from empty traces and working arrays.
    TRACE_BLOCK.FREQ(5, 10) = 1.0f;
    TRACE_BLOCK.RANGE(1, 512) = 1.0f;
    START_FREQ_BLOCK.RANGE_O(3) = 1.0f;
    START_FREQ_BLOCK.RANGE_X(512) = 1.0f;
    PROFILE_MODEL_BLOCK.FQ(1) = 1.0f;
    // The stale values were put beyond the points of this file, so only a clearing at the start
    // can zero them.
    const Lines out = read_lines_of(file);
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    EXPECT_EQ(TB.FREQ(5, 10), 0.0f);
    EXPECT_EQ(TB.RANGE(1, 512), 0.0f);
    EXPECT_EQ(START_FREQ_BLOCK.RANGE_O(3), 0.0f);
    EXPECT_EQ(START_FREQ_BLOCK.RANGE_X(512), 0.0f);
    EXPECT_EQ(PROFILE_MODEL_BLOCK.FQ(1), 0.0f);
    ASSERT_EQ(TB.NPTS(1), 3);
    ASSERT_EQ(TB.NPTS(2), 2);
    EXPECT_EQ(TB.ITRACE, 2);
    // The blank line inside trace 1 is kept as its second point, (0, 0).
    const float f1[] = {100.0f, 0.0f, 300.0f}, r1[] = {2.5f, 0.0f, 1.125f};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(TB.FREQ(1, i), f1[i - 1]) << i;
        EXPECT_EQ(TB.RANGE(1, i), r1[i - 1]) << i;
    }
    EXPECT_EQ(TB.FREQ(1, 4), 0.0f);
    EXPECT_EQ(TB.FREQ(2, 2), 0.125f);
    EXPECT_EQ(TB.RANGE(2, 2), 5.0f);
    EXPECT_EQ(RC.FCE_ACTUAL, 45.6f);
    // LASTLINE keeps the whole closing line; its trailing blanks are dropped only here, by
    // trimmed().
    EXPECT_EQ(TB.LASTLINE.trimmed(), "* SESSION END 2005-03-15");

    // The echo drops trailing blanks but keeps the blank line between points. It leaves out the
    // blank line before "* TRACES END", the paired INVERSIONS section, the SESSION END line and
    // everything after it.
    Lines expected = header();
    expected = cat(expected, {"* trace one", pt(100, 2.5) + "  ignored columns", "", pt(300, 1.125),
                              "* end of trace one", pt(120, 3.5), "      125     5000", long_line.substr(0, 256),
                              "* TRACES END", "FCE ACTUAL:  45.6", "a note"});
    EXPECT_EQ(out, expected);
}

TEST(TraceReader, CrLfLinesReadAsLf) {
    const Lines file = cat(header(), {pt(100, 1), pt(200, 2), "*", pt(150, 0.5), "*", "FCE ACTUAL:  12.5",
                                      "* SESSION END"});
    // The traces of the LF reading are copied before the CRLF reading overwrites the block.
    const Lines lf = read_text(join(file));
    const TraceBlock lf_traces = TRACE_BLOCK;
    const Lines crlf = read_text(join(file, "\r\n"));
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    EXPECT_EQ(crlf, lf);
    // A byte comparison covers every point, both counts and LASTLINE.
    EXPECT_EQ(std::memcmp(&lf_traces, &TRACE_BLOCK, sizeof(TraceBlock)), 0);
    EXPECT_EQ(RC.FCE_ACTUAL, 12.5f);
}

// Runs the reader with the run log open; returns the run-log lines it wrote.
Lines read_logged(const Lines& lines) {
    // The log path is fixed, and Replace mode empties it, so only this reading's lines are
    // returned.
    static const std::string log = test::make_temp_dir("trace_reader_log") + "/log";
    EXPECT_TRUE(run_log().open(log, TextFile::Mode::Replace));
    read_lines_of(lines);
    run_log().close();
    return test::read_lines(log);
}

TEST(TraceReader, MoreThan512PointsKeepsTheFirst512AndCountsTheRest) {
    // The long trace is first in the file; a second trace of smaller ranges takes its place
    // as trace 1, and the log line names the long one by its number after the ordering.
    struct Case { double r2; int long_trace; };
    // Trace 1 has point i at frequency i and range 0.001 i; trace 2 is the single point (50, r2).
    // The common band is 50 kHz alone, where trace 1's range is 0.05. With r2 = 0.2 trace 1 stays
    // first; with 0.01 the traces are exchanged and the long one becomes trace 2.
    for (const Case c : {Case{0.2, 1}, Case{0.01, 2}}) {
        SCOPED_TRACE(c.long_trace);
        Lines body;
        for (int i = 1; i <= 600; ++i) body.push_back(pt(i, 0.001 * i));
        body = cat(body, {"*", pt(50, c.r2), "*", "* SESSION END"});
        const Lines log = read_logged(cat(header(), body));
        EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
        EXPECT_EQ(TB.NPTS(c.long_trace), kMaxPoints);
        // Point i has frequency i, so the last kept point reads 512; 600 - 512 = 88 points go to
        // the log line.
        EXPECT_EQ(TB.FREQ(c.long_trace, kMaxPoints), float(kMaxPoints));
        // The other trace is still read.
        EXPECT_EQ(TB.NPTS(3 - c.long_trace), 1);
        EXPECT_EQ(TB.FREQ(3 - c.long_trace, 1), 50.0f);
        EXPECT_EQ(log, Lines{"TRACE #" + std::to_string(c.long_trace) + ": 88 POINTS AFTER THE 512TH LEFT OUT"});
    }
    // Every point line is echoed.
    Lines body;
    for (int i = 1; i <= 600; ++i) body.push_back(pt(i, 0.001 * i));
    // 23 header lines, 600 points, "*" and "* TRACES END" make 625; the SESSION END line is not
    // echoed.
    EXPECT_EQ(read_lines_of(cat(cat(header(), body), {"*", "* TRACES END", "* SESSION END"})).size(), 23u + 600u + 2u);
}

TEST(TraceReader, ATraceFollowedDirectlyByTracesEndIsLeftOutWithALogLine) {
    // Not closed, the trace keeps no points; the log counts them and numbers it after the
    // traces kept, which is its place in the file.
    auto points = [](int n, double r) {
        Lines l;
        for (int i = 1; i <= n; ++i) l.push_back(pt(i, r + 0.001 * i));
        return l;
    };
    const std::string open_end = " POINTS LEFT OUT: NOT CLOSED BEFORE * TRACES END";
    struct Case { const char* name; Lines body; int traces; int npts1; Lines log; };
    // Each case gives the traces kept, trace 1's point count and the exact log lines.
    const Case cases[] = {
        {"second trace", cat(cat(points(3, 1), {"*"}), points(40, 2)), 1, 3, {"TRACE #2: 40" + open_end}},
        {"only trace", points(3, 1), 0, 0, {"TRACE #1: 3" + open_end}},
        {"past the 512th point, all counted", cat(cat(points(3, 1), {"*"}), points(600, 2)), 1, 3,
         {"TRACE #2: 600" + open_end}},
        {"after a trace cut at 512 points", cat(cat(points(600, 1), {"*"}), points(5, 2)), 1, kMaxPoints,
         {"TRACE #1: 88 POINTS AFTER THE 512TH LEFT OUT", "TRACE #2: 5" + open_end}},
        {"closed traces", cat(cat(points(3, 1), {"*"}), cat(points(4, 2), {"*"})), 2, 3, {}},
        {"closed trace and no other", cat(points(3, 1), {"*"}), 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines log = read_logged(cat(cat(header(), c.body), {"* TRACES END", "* SESSION END"}));
        EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
        // ITRACE ends as the number of traces kept.
        EXPECT_EQ(TB.ITRACE, c.traces);
        EXPECT_EQ(TB.NPTS(1), c.npts1);
        if (c.traces < 2) {
            EXPECT_EQ(TB.NPTS(2), 0);
        }
        EXPECT_EQ(log, c.log);
    }
}

TEST(TraceReader, ATraceWhosePointsAreAllLeftOutStaysATrace) {
    // It keeps its number with no points, and the next trace never takes its place.
    const Lines none = {" 110.000     1E99", "     1E99    1.100"};
    const Lines two = {pt(100, 1.0), pt(120, 1.3)};
    struct Case { const char* name; Lines body; int traces; int npts1; int npts2; };
    const Case cases[] = {
        {"first left out", cat(cat(none, {"* END OF TRACE 1"}), cat(two, {"* END OF TRACE 2"})), 2, 0, 2},
        {"second left out", cat(cat(two, {"* END OF TRACE 1"}), cat(none, {"* END OF TRACE 2"})), 2, 2, 0},
        {"only trace left out", cat(none, {"* END OF TRACE 1", "* TRACES END"}), 1, 0, 0},
        // A trace followed directly by the end of the traces is not counted, points or none.
        {"left out, then the end", cat(none, {"* TRACES END"}), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read_lines_of(cat(cat(header(), c.body), {"* SESSION END"}));
        EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
        EXPECT_EQ(TB.ITRACE, c.traces);
        EXPECT_EQ(TB.NPTS(1), c.npts1);
        EXPECT_EQ(TB.NPTS(2), c.npts2);
        if (c.npts1 > 0) {
            EXPECT_EQ(TB.FREQ(1, 1), 100.0f);
        }
        if (c.npts2 > 0) {
            EXPECT_EQ(TB.FREQ(2, 1), 100.0f);
        }
    }
}

TEST(TraceReader, NonFinitePointsAreEchoedButNotKept) {
    // 1E99 overflows single precision.
    const Lines body = {pt(100, 1.0), " 110.000     1E99", "     1E99    1.100", "    -1E99    1.200",
                        pt(120, 1.3), "*", "* TRACES END", "* SESSION END"};
    const Lines out = read_lines_of(cat(header(), body));
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    ASSERT_EQ(TB.NPTS(1), 2);
    EXPECT_EQ(TB.FREQ(1, 2), 120.0f);
    EXPECT_EQ(out.size(), 23u + 7u);  // every line but "* SESSION END" is echoed
}

TEST(TraceReader, FceActual) {
    struct Case {
        Lines lines;
        float expected;
    };
    // -9999 stands when no line gives a value. A field without a decimal point takes its last four
    // digits as the fraction, so 120 reads 0.012. A later line that fails keeps the value read
    // before it, and the match is case sensitive.
    const Case cases[] = {
        {{}, -9999.0f},
        {{"FCE ACTUAL:        120"}, 0.012f},  // no decimal point: the last 4 digits are the fraction
        {{"FCE ACTUAL:   45.600"}, 45.6f},
        {{"FCE ACTUAL:  4.56E1"}, 45.6f},
        {{"FCE ACTUAL:  n/a"}, -9999.0f},
        {{"FCE ACTUAL:  12.0", "FCE ACTUAL:  30.0", "FCE ACTUAL:  bad"}, 30.0f},
        {{"FCE ACTUAL:"}, 0.0f},                     // an all-blank field reads as zero
        {{"FCE ACTUAL:       45.6xyz"}, 45.6f},      // columns after 22 are not read
        {{"fce actual:   45.6"}, -9999.0f},
    };
    for (const auto& c : cases) {
        read_lines_of(cat(cat(header(), {pt(100, 1), "*", "* TRACES END"}), cat(c.lines, {"* SESSION END"})));
        EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
        EXPECT_FLOAT_EQ(RC.FCE_ACTUAL, c.expected) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

// Inside an inversion section a "* TRACES END" line is still copied, while an "FCE ACTUAL" line
// and a "* SESSION END" line are dropped; only lines that get past the section become LASTLINE.
TEST(TraceReader, ClosingPartTestsApplyInOrder) {
    const Lines traces = {pt(100, 1), "*", "* TRACES END"};
    const Lines closing = {"note 1",
                           "",
                           "* INVERSIONS START",
                           "* TRACES END again",
                           "FCE ACTUAL:  99.0",
                           "* SESSION END inside",
                           "* INVERSIONS END",
                           "FCE ACTUAL:  12.0",
                           "* SESSION END 1"};
    const Lines out = read_lines_of(cat(cat(header(), traces), closing));
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    EXPECT_EQ(RC.FCE_ACTUAL, 12.0f);
    EXPECT_EQ(TB.LASTLINE.trimmed(), "* SESSION END 1");
    // The blank line of the closing part is not echoed either.
    EXPECT_EQ(out, cat(cat(header(), traces), {"note 1", "* TRACES END again", "FCE ACTUAL:  12.0"}));

    // An unpaired section start: the file ends in the closing part, and LASTLINE is the last
    // line before the section.
    const Lines unpaired = {"note 2", "* INVERSIONS", "FCE ACTUAL:  99.0", "* SESSION END"};
    read_lines_of(cat(cat(header(), traces), unpaired));
    EXPECT_EQ(RC.TRACE_READ_STATUS, 1);
    // The only FCE line lies inside the unpaired section, so the value stays -9999.
    EXPECT_EQ(RC.FCE_ACTUAL, -9999.0f);
    EXPECT_EQ(TB.LASTLINE.trimmed(), "note 2");
}

TEST(TraceReader, OrderOfTwoTraces) {
    struct Case {
        const char* what;
        Lines trace1, trace2;
        bool swapped;
    };
    // The mean range is taken only over the frequencies both traces cover, and the smaller mean
    // goes first. With no common band, or equal means, the order is kept. The last case shares
    // only 200 kHz, where the means are 3 and 1, so the traces are exchanged.
    const Case cases[] = {
        {"larger mean first: exchanged", {pt(100, 2), pt(200, 2), pt(300, 2), pt(400, 2)}, {pt(150, 1), pt(250, 1)},
         true},
        {"smaller mean first: kept", {pt(150, 1), pt(250, 1)}, {pt(100, 2), pt(200, 2), pt(300, 2)}, false},
        {"equal means: kept", {pt(100, 1.5), pt(200, 1.5)}, {pt(100, 1), pt(200, 2)}, false},
        {"no common band: kept", {pt(100, 3), pt(200, 3)}, {pt(300, 1), pt(400, 1)}, false},
        // Only the points inside the common band count: trace 1 is larger overall, smaller inside.
        {"mean over the common band only", {pt(100, 1), pt(200, 1), pt(900, 50)}, {pt(100, 2), pt(200, 2)},
         false},
        {"band of one frequency", {pt(100, 3), pt(200, 3)}, {pt(200, 1), pt(300, 1)}, true},
    };
    for (const auto& c : cases) {
        read_lines_of(cat(cat(header(), c.trace1), cat({"*"}, cat(c.trace2, {"*", "* SESSION END"}))));
        ASSERT_EQ(RC.TRACE_READ_STATUS, 0) << c.what;
        const Lines& first = c.swapped ? c.trace2 : c.trace1;
        const Lines& second = c.swapped ? c.trace1 : c.trace2;
        ASSERT_EQ(TB.NPTS(1), int(first.size())) << c.what;
        ASSERT_EQ(TB.NPTS(2), int(second.size())) << c.what;
        for (int k = 1; k <= 2; ++k) {
            const Lines& t = k == 1 ? first : second;
            // Each stored point is compared as pt text. Past the count, points must read (0, 0),
            // checked for two extra points before the loop stops.
            for (int i = 1; i <= kMaxPoints; ++i) {
                std::string p = i <= int(t.size()) ? t[i - 1] : pt(0, 0);
                EXPECT_EQ(pt(TB.FREQ(k, i), TB.RANGE(k, i)), p) << c.what << " trace " << k << " point " << i;
                if (i > int(t.size()) + 2) break;
            }
        }
    }
}

// The reader's echo plus what the profile writer appends must read back into the same blocks and
// the same echo.
TEST(TraceReader, OutputReadsBackAsTheSameSounding) {
    const std::string src = test::read_file(std::string(ZYR_TEST_DATA_DIR) + "/trace/two_traces.rsi");
    ASSERT_FALSE(src.empty());
    const Lines echo1 = read_text(src);
    ASSERT_EQ(RC.TRACE_READ_STATUS, 0);
    ASSERT_EQ(TB.NPTS(1), 3);  // the file's second trace has the smaller mean range
    const UtTimeBlock time1 = UT_TIME_BLOCK;
    const SatOrbitBlock orbit1 = SAT_ORBIT_BLOCK;
    const TraceBlock traces1 = TRACE_BLOCK;
    const float fce1 = RC.FCE_ACTUAL;

    // What the profile writer appends: an inversion section, then the closing line.
    Lines output = echo1;
    // This section holds a SESSION END line of its own, which must be dropped, and a blank line.
    // The trimmed LASTLINE then closes the file.
    output = cat(output, {"* INVERSIONS START (R[RE] RG[RE])", "   1.123   4.560", "* SESSION END", "",
                          "* INVERSIONS END", std::string(TB.LASTLINE.trimmed())});
    // The blocks are cleared, so the equal values below can only come from the second reading.
    UT_TIME_BLOCK = UtTimeBlock{};
    SAT_ORBIT_BLOCK = SatOrbitBlock{};
    TRACE_BLOCK.LASTLINE = "";
    const Lines echo2 = read_lines_of(output);
    EXPECT_EQ(RC.TRACE_READ_STATUS, 0);
    EXPECT_EQ(echo2, echo1);
    EXPECT_EQ(std::memcmp(&time1, &UT_TIME_BLOCK, sizeof time1), 0);
    EXPECT_EQ(std::memcmp(&orbit1, &SAT_ORBIT_BLOCK, sizeof orbit1), 0);
    EXPECT_EQ(std::memcmp(&traces1, &TRACE_BLOCK, sizeof traces1), 0);
    EXPECT_EQ(RC.FCE_ACTUAL, fce1);
}

}  // namespace
}  // namespace zyr

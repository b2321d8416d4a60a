#include "run/trace_reader.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "common/blocks_inversion.h"
#include "common/blocks_run.h"
#include "common/fformat.h"
#include "common/ftext.h"
#include "common/textfile.h"
#include "run/run_log.h"

namespace zyr {

namespace {

constexpr int kHeaderRecords = 23;
constexpr int kTracesRead = 2;  // a sounding holds at most two traces

bool is_blank(std::string_view line) {
    for (char c : line)
        if (c != ' ') return false;
    return true;
}

bool is_comment(std::string_view line) { return !line.empty() && line[0] == '*'; }

bool begins_with(std::string_view line, std::string_view text) {
    return line.size() >= text.size() && line.substr(0, text.size()) == text;
}

// Blank and comment lines may stand only before the first record of each header group.
bool opens_group(int record) {
    switch (record) {
    case 1: case 2: case 3: case 4: case 7: case 10: case 13: case 15: case 18: case 21: return true;
    default: return false;
    }
}

// Parses header record `record` from line and stores its fields; false when the line
// does not parse (nothing is stored then).
bool read_header_record(int record, std::string_view line) {
    auto& ut = UT_TIME_BLOCK;
    auto& so = SAT_ORBIT_BLOCK;
    if (record == 1) {
        int year = 0, month = 0, date = 0, iday = 0, hour = 0, min = 0, sec = 0, msec = 0;
        // The nX columns skip separators of any kind ("2005/03/15  074  12:34:56.789").
        if (read_fields(line, "(I4,2(1X,I2),2X,I3,1X,3(1X,I2),1X,I3)", year, month, date, iday, hour, min, sec,
                        msec) != 0)
            return false;
        ut.YEAR = year;
        ut.MONTH = month;
        ut.DATE = date;
        ut.IDAY = iday;
        ut.HOUR = hour;
        ut.MIN = min;
        ut.SEC = sec;
        ut.MSEC = msec;
        return true;
    }
    float v = 0.0f, ignored = 0.0f;
    if (record == 2 || record >= 15) {
        if (read_fields(line, "(F12.6)", v) != 0) return false;
        if (record == 2) so.KM_PER_RE = v;
        else if (record <= 17) so.SATZ_GEI(record - 14) = v;
        else if (record <= 20) so.SATZ_GSM(record - 17) = v;
        else so.SATZ_SM(record - 20) = v;
        return true;
    }
    if (record == 13 || record == 14) {
        if (read_fields(line, "(F9.3)", v) != 0) return false;
        if (record == 13) so.GEO_LON = v;
        else so.GEO_LAT = v;
        return true;
    }
    // Records 3..12: a distance or position in km (the second field is not used).
    if (read_fields(line, "(F9.1,F9.3)", v, ignored) != 0) return false;
    const float re = v / so.KM_PER_RE;
    if (record == 3) so.RSAT = re;
    else if (record <= 6) so.SAT_GEI(record - 3) = re;
    else if (record <= 9) so.SAT_GSM(record - 6) = re;
    else so.SAT_SM(record - 9) = re;
    return true;
}

// Status of a file that ended before its closing part: 100, or 99 when the date in
// UT_TIME_BLOCK (this file's, or the previous file's when none was read) is invalid.
int32_t early_end_status() {
    const auto& ut = UT_TIME_BLOCK;
    const bool valid = ut.DATE >= 1 && ut.DATE <= 31 && ut.MONTH >= 1 && ut.MONTH <= 12 && ut.YEAR >= 2000 &&
                       ut.YEAR <= 3000;
    return valid ? 100 : 99;
}

// Mean range of trace k over its points with a frequency inside [lo, hi]; false when none.
bool mean_range_in_band(int k, float lo, float hi, float& mean) {
    const auto& tb = TRACE_BLOCK;
    float sum = 0.0f;
    int32_t n = 0;
    for (int i = 1; i <= tb.NPTS(k); ++i) {
        const float f = tb.FREQ(k, i);
        if (f >= lo && f <= hi) {
            sum += tb.RANGE(k, i);
            ++n;
        }
    }
    if (n == 0) return false;
    mean = sum / float(n);
    return true;
}

// Puts the trace with the smaller mean range over the common band first; equal means,
// or no point of a trace in the band, keep the file order. True when they changed places.
bool order_two_traces() {
    auto& tb = TRACE_BLOCK;
    float fmin[2] = {9999.0f, 9999.0f};
    float fmax[2] = {0.0f, 0.0f};
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= tb.NPTS(k); ++i) {
            const float f = tb.FREQ(k, i);
            if (f < fmin[k - 1]) fmin[k - 1] = f;
            if (f > fmax[k - 1]) fmax[k - 1] = f;
        }
    }
    const float lo = fmin[0] > fmin[1] ? fmin[0] : fmin[1];
    const float hi = fmax[0] < fmax[1] ? fmax[0] : fmax[1];
    float mean1 = 0.0f, mean2 = 0.0f;
    if (!mean_range_in_band(1, lo, hi, mean1) || !mean_range_in_band(2, lo, hi, mean2)) return false;
    if (!(mean1 > mean2)) return false;

    const int32_t n1 = tb.NPTS(1), n2 = tb.NPTS(2);
    static Vec<float, kMaxPoints> f1, r1;  // trace 1 while it is overwritten
    for (int i = 1; i <= n1; ++i) {
        f1(i) = tb.FREQ(1, i);
        r1(i) = tb.RANGE(1, i);
    }
    for (int i = 1; i <= kMaxPoints; ++i) {
        tb.FREQ(1, i) = i <= n2 ? tb.FREQ(2, i) : 0.0f;
        tb.RANGE(1, i) = i <= n2 ? tb.RANGE(2, i) : 0.0f;
    }
    for (int i = 1; i <= kMaxPoints; ++i) {
        tb.FREQ(2, i) = i <= n1 ? f1(i) : 0.0f;
        tb.RANGE(2, i) = i <= n1 ? r1(i) : 0.0f;
    }
    tb.NPTS(1) = n2;
    tb.NPTS(2) = n1;
    return true;
}

// The echo of a line in the output file: without trailing blanks, at most 256 characters.
void echo(TextFile& output, std::string_view line) {
    if (line.size() > size_t(kLineLength)) line = line.substr(0, kLineLength);
    output.write(trim_right(line));
}

// A line that closed a trace without being a comment: often a point line mistyped, after which
// the rest of the trace is read as the next trace or as notes. Its place in the file is logged.
struct Closing {
    int32_t line = 0;  // its number in the file; 0 when no such line closed the trace
    std::string text;  // as read, without trailing blanks
};

void log_closings(const Closing (&closings)[kTracesRead + 1]) {
    for (int k = 1; k <= kTracesRead; ++k) {
        if (closings[k].line == 0) continue;
        // Four places, as in " CLOSED AT LINE  53", and never fewer than one blank before it.
        std::string number = std::to_string(closings[k].line);
        number.insert(0, number.size() < 4 ? 4 - number.size() : 1, ' ');
        run_log().write("TRACE #" + std::to_string(k) + " CLOSED AT LINE" + number +
                        " BY A LINE THAT IS NOT A POINT: " + printable(closings[k].text));
    }
}

}  // namespace

void READ_TRACEDATA(TextFile& trace_file, TextFile& output) {
    auto& rc = RUN_CONTROL_BLOCK;
    auto& tb = TRACE_BLOCK;
    auto& sf = START_FREQ_BLOCK;
    rc.TRACE_READ_STATUS = 0;
    rc.FCE_ACTUAL = -9999.0f;
    for (int k = 1; k <= kMaxTraces; ++k) tb.NPTS(k) = 0;
    tb.ITRACE = 0;
    for (int i = 1; i <= kMaxPoints; ++i) {
        for (int k = 1; k <= kMaxTraces; ++k) {
            tb.FREQ(k, i) = 0.0f;
            tb.RANGE(k, i) = 0.0f;
        }
        sf.RANGE_O(i) = 0.0f;
        sf.RANGE_X(i) = 0.0f;
    }
    for (int i = 1; i <= PROFILE_MODEL_BLOCK.FQ.size(); ++i) PROFILE_MODEL_BLOCK.FQ(i) = 0.0f;

    std::string line;
    int32_t line_number = 0;  // of the line last read, in the file
    // Reads the next line of the header or trace part and echoes it; false at the end of the file.
    auto next_echoed = [&]() {
        if (!trace_file.read_line(line)) return false;
        ++line_number;
        echo(output, line);
        return true;
    };

    // Header: the date line is the first line that parses as one; any other record that
    // does not parse ends the sounding with no trace.
    for (int record = 1; record <= kHeaderRecords; ++record) {
        while (true) {
            if (!next_echoed()) {
                rc.TRACE_READ_STATUS = early_end_status();
                return;
            }
            if (opens_group(record) && (is_blank(line) || is_comment(line))) continue;
            if (read_header_record(record, line)) break;
            if (record == 1) continue;
            return;
        }
    }

    // Trace part: point lines; the first other line after a point closes the trace. A point
    // line opens its trace even when its point is not kept, so that a trace whose points are
    // all left out stays a trace (one without points) and the next never takes its place.
    tb.ITRACE = 1;
    int32_t count = 0;
    bool opened = false;
    bool closed = false;
    int32_t beyond[kTracesRead + 1] = {};  // point lines after the 512th, per trace
    Closing closings[kTracesRead + 1];
    while (true) {
        if (!next_echoed()) {
            rc.TRACE_READ_STATUS = early_end_status();
            log_closings(closings);
            return;
        }
        // A trace still open here was not closed by a line of its own: its points are not kept.
        if (trim_right(line) == std::string_view("* TRACES END")) break;
        float f = 0.0f, r = 0.0f;
        if (read_fields(line, "(2F9.3)", f, r) == 0) {
            opened = true;
            // A value beyond single precision (1E99) or not a number is no measurement: the
            // point is echoed but not kept, so nothing non-finite reaches the fit.
            if (!std::isfinite(f) || !std::isfinite(r)) {
                log_point_left_out(f, std::isfinite(f) ? "   RANGE NOT A NUMBER" : "   FREQUENCY OUT OF RANGE");
                continue;
            }
            // Points past the array are echoed but not kept.
            if (count < kMaxPoints) {
                ++count;
                tb.FREQ(tb.ITRACE, count) = f;
                tb.RANGE(tb.ITRACE, count) = r;
            } else {
                ++beyond[tb.ITRACE];
            }
            continue;
        }
        if (!opened) continue;
        if (!is_comment(line)) closings[tb.ITRACE] = Closing{line_number, std::string(trim_right(line))};
        tb.NPTS(tb.ITRACE) = count;
        closed = true;
        if (tb.ITRACE >= kTracesRead) break;
        tb.ITRACE = tb.ITRACE + 1;
        count = 0;
        opened = false;
        closed = false;
    }

    // Closing part, up to the "* SESSION END" line; an inversion section is dropped whole.
    bool skipping = false;
    while (true) {
        if (!trace_file.read_line(line)) {
            rc.TRACE_READ_STATUS = 1;
            log_closings(closings);
            return;
        }
        if (is_blank(line)) continue;
        if (begins_with(line, "* TRACES END")) {
            echo(output, line);
            continue;
        }
        if (begins_with(line, "* INVERSIONS")) {
            skipping = !skipping;
            continue;
        }
        if (skipping) continue;
        tb.LASTLINE = line;
        if (begins_with(line, "* SESSION END")) break;  // written last, by the profile writer
        echo(output, line);
        if (begins_with(line, "FCE ACTUAL")) {
            float v = 0.0f;
            if (read_fields(line, "(12X,G10.4)", v) == 0) rc.FCE_ACTUAL = v;
        }
    }

    // A trace left open is dropped. It was the last one read, so it keeps its number in the file,
    // after those of the traces kept.
    const int32_t dropped = opened && !closed ? count + beyond[tb.ITRACE] : -1;
    if (!closed) tb.ITRACE = tb.ITRACE - 1;
    if (tb.ITRACE == 2 && order_two_traces()) {
        std::swap(beyond[1], beyond[2]);
        std::swap(closings[1], closings[2]);
    }
    log_closings(closings);
    for (int k = 1; k <= tb.ITRACE; ++k)
        if (beyond[k] > 0)
            run_log().write("TRACE #" + std::to_string(k) + ": " + std::to_string(beyond[k]) + " POINTS AFTER THE " +
                            std::to_string(kMaxPoints) + "TH LEFT OUT");
    if (dropped >= 0)
        run_log().write("TRACE #" + std::to_string(tb.ITRACE + 1) + ": " + std::to_string(dropped) +
                        " POINTS LEFT OUT: NOT CLOSED BEFORE * TRACES END");
}

void log_points_after_zero_frequency() {
    const auto& tb = TRACE_BLOCK;
    for (int k = 1; k <= tb.NTRACE && k <= kTracesRead; ++k) {
        const int32_t n = tb.NPTS(k) < kMaxPoints ? tb.NPTS(k) : kMaxPoints;
        for (int i = 1; i <= n; ++i) {
            if (tb.FREQ(k, i) != 0.0f) continue;
            if (i < n)
                run_log().write("TRACE #" + std::to_string(k) + ": " + std::to_string(n - i) +
                                " POINTS AFTER A POINT AT 0 KHZ LEFT OUT");
            break;
        }
    }
}

}  // namespace zyr

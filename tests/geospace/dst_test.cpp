// The Dst month file reader.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fformat.h"
#include "geospace/dst.h"
#include "geospace_test_util.h"

namespace zyr {
namespace {

using Days = std::vector<std::array<int, 24>>;

// Days 1..n with the value -(10*day + hour), hour 0..23.
Days numbered_days(int n) {
    Days d(n);
    for (int i = 0; i < n; ++i)
        for (int h = 0; h < 24; ++h) d[i][h] = -(i + 1) * 10 - h;
    return d;
}

// One day record with the same value in every hour.
std::string day_line(int day, int value) {
    std::string l = fmt("(I2)", day);
    for (int b = 0; b < 3; ++b) {
        l += " ";
        for (int h = 0; h < 8; ++h) l += fmt("(I4)", value);
    }
    return l;
}

// The text with its line line_no (1-based) replaced.
std::string with_line(std::string text, int line_no, const std::string& line) {
    size_t at = 0;
    for (int i = 1; i < line_no; ++i) at = text.find('\n', at) + 1;
    text.replace(at, text.find('\n', at) - at, line);
    return text;
}

struct Result {
    int32_t status;
    float dst;
};

Result read_dst(const std::string& text, int year, int month, int day, int hour, float dst = -777.0f) {
    static int n = 0;
    const std::string path = test::make_temp_dir("gs_dst") + "/Dst" + std::to_string(++n) + ".txt";
    test::write_file(path, text);
    PathText name;
    name = path;
    int32_t status = 0;
    HOURLYDST(year, month, day, hour, dst, name, status);
    return {status, dst};
}

TEST(DstFile, ValuesOfTheObservationHour) {
    const std::string text = test::dst_month_text(2005, 3, numbered_days(31));
    struct Case { int day, hour; float dst; };
    const Case cases[] = {{1, 0, -10}, {1, 23, -33}, {15, 12, -162}, {31, 23, -333}, {6, 5, -65}};
    for (const auto& c : cases) {
        const Result r = read_dst(text, 2005, 3, c.day, c.hour);
        EXPECT_EQ(r.status, 0) << c.day << " " << c.hour;
        EXPECT_EQ(r.dst, c.dst) << c.day << " " << c.hour;
    }
    // The same file with CRLF line ends.
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const Result r = read_dst(crlf, 2005, 3, 15, 12);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.dst, -162.0f);
}

TEST(DstFile, HeaderNamesTheMonthAndYear) {
    const Days days = numbered_days(31);
    struct Case { std::string header3; int year, month; int32_t status; };
    const Case cases[] = {
        {"", 2006, 3, -13},                       // a March 2005 file for March 2006
        {"", 2005, 4, -13},                       // or for April
        {"   MARCH      2005   ", 2005, 3, 0},    // blanks around and between are accepted
        {"MARCH2005", 2005, 3, 0},
        {"march 2005", 2005, 3, -13},             // lower case is no month name
        {"MARCH 2012", 2012, 3, -13},             // years after 2011 are unknown
        {"MAR 2005", 2005, 3, -13},
        {"005", 2005, 3, -13},                    // too short to hold a year
        {"    ", 2005, 3, -13},
    };
    for (const auto& c : cases) {
        const Result r = read_dst(test::dst_month_text(2005, 3, days, c.header3), c.year, c.month, 2, 1);
        EXPECT_EQ(r.status, c.status) << "'" << c.header3 << "' " << c.year << "-" << c.month;
        if (c.status != 0) { EXPECT_EQ(r.dst, -777.0f); }  // unchanged
    }
    // A file that ends inside its header.
    EXPECT_EQ(read_dst("HOURLY\n\n", 2005, 3, 1, 0).status, -13);
}

TEST(DstFile, BadRecordsAndMissingValues) {
    const std::string good = test::dst_month_text(2005, 3, numbered_days(31));
    auto replace_line = [&](int line_no, const std::string& line) { return with_line(good, line_no, line); };
    // Line 7 is day 1, line 8 day 2.
    const std::string letter = replace_line(8, " 2  -1x -21 -22 -23 -24 -25 -26 -27  -28");
    EXPECT_EQ(read_dst(letter, 2005, 3, 1, 0).status, -12);
    const std::string day_zero = replace_line(8, " 0  -20");
    EXPECT_EQ(read_dst(day_zero, 2005, 3, 1, 0).status, -12);
    const std::string day_32 = replace_line(8, "32  -20");
    EXPECT_EQ(read_dst(day_32, 2005, 3, 1, 0).status, -12);

    // A missing hour (9999) gives -14 and the marker as the value.
    const std::string missing = replace_line(8, " 2  -20-9999999");
    Result r = read_dst(missing, 2005, 3, 2, 2);
    EXPECT_EQ(r.status, -14);
    EXPECT_EQ(r.dst, 9999.0f);
    EXPECT_EQ(read_dst(missing, 2005, 3, 2, 0).status, 0);

    // A file that ends after day 15: days after it have no value.
    r = read_dst(test::dst_month_text(2005, 3, numbered_days(15)), 2005, 3, 16, 0);
    EXPECT_EQ(r.status, -14);
    EXPECT_EQ(r.dst, 999.0f);

    // No such file.
    PathText name;
    name = "/nonexistent/Dst2005-03.txt";
    int32_t status = 0;
    float dst = 5.0f;
    HOURLYDST(2005, 3, 1, 0, dst, name, status);
    EXPECT_EQ(status, -11);
    EXPECT_EQ(dst, 5.0f);
}

TEST(DstFile, BlankOrCutShortHoursAreMissing) {
    // Line 8 is day 2, hours 0..23 holding -20..-43; a blank or incomplete field is no value, not 0 nT.
    const std::string good = test::dst_month_text(2005, 3, numbered_days(31));
    size_t at = 0;
    for (int i = 1; i < 8; ++i) at = good.find('\n', at) + 1;
    const std::string day2 = good.substr(at, good.find('\n', at) - at);
    auto blanked = [&](size_t from, size_t n) { return std::string(day2).replace(from, n, n, ' '); };
    struct Case { const char* what; std::string record; int hour; int32_t status; float dst; };
    const Case cases[] = {
        {"first hour blank", blanked(3, 4), 0, -14, 9999.0f},
        {"next to a blank hour", blanked(3, 4), 1, 0, -21.0f},
        {"hour 12 blank", blanked(3 + 33 + 16, 4), 12, -14, 9999.0f},
        {"cut after hour 7", day2.substr(0, 35), 7, 0, -27.0f},
        {"after the cut", day2.substr(0, 35), 8, -14, 9999.0f},
        {"last hour after the cut", day2.substr(0, 35), 23, -14, 9999.0f},
        {"cut inside hour 7 after its sign", day2.substr(0, 33), 7, -14, 9999.0f},
        {"cut inside hour 7 after a digit", day2.substr(0, 34), 7, -14, 9999.0f},
        {"before a cut field", day2.substr(0, 33), 6, 0, -26.0f},
        {"only the day", day2.substr(0, 2), 0, -14, 9999.0f},
    };
    for (const auto& c : cases) {
        const Result r = read_dst(with_line(good, 8, c.record), 2005, 3, 2, c.hour);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.dst, c.dst) << c.what;
    }
}

TEST(DstFile, DayMissingFromTheFileIsNoValue) {
    // A full month read first leaves every day set; the next file lacks day 3 (between days 2 and 4).
    const std::string full = test::dst_month_text(2005, 3, numbered_days(31));
    ASSERT_EQ(read_dst(full, 2005, 3, 3, 0).status, 0);
    std::string s;
    size_t pos = 0;
    for (int line = 1; line <= 6; ++line) {
        const size_t end = full.find('\n', pos);
        s += full.substr(pos, end - pos + 1);
        pos = end + 1;
    }
    for (int d : {1, 2, 4, 5, 6, 0, 7}) s += d == 0 ? "\n" : day_line(d, -10 * d) + "\n";
    const Result r = read_dst(s, 2005, 3, 3, 0);
    EXPECT_EQ(r.status, -14);
    EXPECT_GT(r.dst, 900.0f);
    EXPECT_EQ(read_dst(s, 2005, 3, 4, 0).dst, -40.0f);
    EXPECT_EQ(read_dst(s, 2005, 3, 7, 0).dst, -70.0f);
}

TEST(DstFile, EverySixthBodyRecordIsASeparator) {
    // Without separator records every sixth day record is skipped.
    std::string s = test::dst_month_text(2005, 3, numbered_days(12));
    std::string packed;
    size_t pos = 0;
    for (int line = 1; pos < s.size(); ++line) {
        const size_t end = s.find('\n', pos);
        const std::string l = s.substr(pos, end - pos);
        if (line <= 6 || !l.empty()) packed += l + "\n";
        pos = end + 1;
    }
    EXPECT_EQ(read_dst(packed, 2005, 3, 5, 0).dst, -50.0f);
    const Result r = read_dst(packed, 2005, 3, 6, 0);
    EXPECT_EQ(r.status, -14);
    EXPECT_EQ(read_dst(packed, 2005, 3, 7, 0).dst, -70.0f);
}

}  // namespace
}  // namespace zyr

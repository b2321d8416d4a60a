// The Dst month file: six header records (record 3 names the month and year), then groups of
// five day records (I2,3(1X,8I4)) each followed by one separator record.
#include "geospace/dst.h"

#include <string>

#include "common/arrays.h"
#include "common/fformat.h"
#include "common/textfile.h"

namespace zyr {

namespace {

// Value of an hour that no day record of the file gave, or that its record left blank.
constexpr int32_t kDstMissing = 9999;

// Hourly values by day and hour (1..24), kept between calls like the rest of the reader's state.
Mat<int32_t, 31, 24> DSTH;

const char* const kYears[12] = {"2000", "2001", "2002", "2003", "2004", "2005",
                                "2006", "2007", "2008", "2009", "2010", "2011"};
const char* const kMonths[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// True when the header record names the given year and month.
bool header_matches(std::string_view record, int32_t year, int32_t month) {
    std::string_view h = record;
    while (!h.empty() && h.front() == ' ') h.remove_prefix(1);
    if (h.size() > 20) h = h.substr(0, 20);
    h = trim_right(h);
    const size_t n = h.size();
    if (n < 4) return false;
    const std::string_view y = h.substr(n - 4);
    const std::string_view m = trim_blanks(h.substr(0, n - 4));
    int32_t iy = 0, im = 0;
    for (int i = 0; i < 12; ++i) {
        if (y == kYears[i]) iy = 1999 + (i + 1);
        if (m == kMonths[i]) im = i + 1;
    }
    return iy != 0 && iy == year && im != 0 && im == month;
}

// First column (0-based) of the four-column field of hour h (1..24) in a day record.
size_t hour_start(int h) { return 3 + size_t((h - 1) / 8) * 33 + size_t((h - 1) % 8) * 4; }

// A record that ends inside an hour's field loses that field: the part left would read as
// another number, or not as a number at all.
void drop_cut_field(std::string& record) {
    for (int h = 1; h <= 24; ++h) {
        const size_t start = hour_start(h);
        if (record.size() > start && record.size() < start + 4) record.resize(start);
    }
}

// True when the record holds the field of hour h and the field is not blank (a blank field
// would read as 0 nT).
bool hour_given(std::string_view record, int h) {
    const size_t start = hour_start(h);
    return record.size() >= start + 4 && record.substr(start, 4).find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace

// Reads the Dst file; sets dst and, on failure, status.
void HOURLYDST(int32_t year, int32_t month, int32_t day, int32_t hour, float& dst,
               const PathText& file, int32_t& status) {
    // Hours that this file does not give must not take a value left by another month's file.
    for (int d = 1; d <= 31; ++d)
        for (int h = 1; h <= 24; ++h) DSTH(d, h) = kDstMissing;

    TextFile f;
    if (!f.open(file.fs_name(), TextFile::Mode::MustExist)) {
        status = -11;
        return;
    }
    std::string line, header3;
    for (int r = 1; r <= 6; ++r) {
        if (!f.read_line(line)) break;
        if (r == 3) header3 = line;
    }
    if (!header_matches(header3, year, month)) {
        status = -13;
        f.close();
        return;
    }

    int32_t last_day = 0;
    int32_t row[25];
    FRef refs[25];
    for (int i = 0; i < 25; ++i) refs[i] = fref(row[i]);
    for (int l = 1;; ++l) {
        if (!f.read_line(line)) break;
        if (l % 6 == 0) continue;  // the separator after every five days
        drop_cut_field(line);
        if (read_record(line, "(I2,3(1X,8I4))", refs, 25) != 0 || row[0] < 1 || row[0] > 31) {
            status = -12;
            f.close();
            return;
        }
        last_day = row[0];
        for (int h = 1; h <= 24; ++h) DSTH(last_day, h) = hour_given(line, h) ? row[h] : kDstMissing;
    }
    f.close();

    dst = 999.0f;
    if (day >= 1 && day <= last_day && hour >= 0 && hour <= 23) dst = float(DSTH(day, hour + 1));
    if (dst > 900.0f) status = -14;
}

}  // namespace zyr

// Helpers of the geospace tests: setting the observation date and writing data folders.
#pragma once
#include <filesystem>
#include <string>

#include "common/blocks_run.h"
#include "fixtures/geospace_fixtures.h"
#include "support/test_support.h"

namespace zyr::test {

// Fills the shared observation time that the discovery and geospace steps read; the time of day
// defaults to noon.
inline void set_observation(int year, int month, int day, int hour = 12, int min = 0, int sec = 0,
                            int msec = 0) {
    auto& ut = UT_TIME_BLOCK;
    ut.YEAR = year;
    ut.MONTH = month;
    ut.DATE = day;
    ut.HOUR = hour;
    ut.MIN = min;
    ut.SEC = sec;
    ut.MSEC = msec;
    // Day of year from the millisecond gap to 1 January: 2005-03-15 is 73 days on, so IDAY is 74.
    ut.IDAY = int((epoch_of(year, month, day, 0) - epoch_of(year, 1, 1, 0)) / 86400000.0) + 1;
}

// Creates the month folder and its parents when absent, so repeated calls for one month return the
// same path.
inline std::string month_dir(const std::string& root, int year, int month) {
    const std::string d = root + "/" + month_folder(year, month);
    std::filesystem::create_directories(d);
    return d;
}

template <int N>
inline void set_text(FText<N>& t, const std::string& s) { t = s; }

}  // namespace zyr::test

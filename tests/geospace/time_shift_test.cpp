// The solar-wind time shift and the IMF parameters at the shifted time, on files written by the
// fixture writers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/blocks_geospace.h"
#include "geospace/time_shift.h"
#include "geospace_test_util.h"

namespace zyr {
namespace {

using test::epoch_of;

constexpr int kYear = 2005, kMonth = 3, kDay = 15, kDoy = 74;

// Records every `step` seconds of [first, last] of a day, values from a function of the time.
std::vector<test::MfiRecord> mfi_series(int y, int m, int d, int first, int last, int step,
                                        std::function<std::pair<float, float>(int)> b) {
    std::vector<test::MfiRecord> r;
    for (int t = first; t <= last; t += step) r.push_back({epoch_of(y, m, d, t), 1.0f, b(t).first, b(t).second});
    return r;
}

test::SweRecord wind(int y, int m, int d, int t, float x = 1.5e6f, float vx = -400.0f, float np = 5.0f) {
    return {epoch_of(y, m, d, t), np, {vx, 0.0f, 0.0f}, {x, 1.0e5f, 0.0f}};
}

std::vector<test::SweRecord> swe_series(int y, int m, int d, int first, int last, int step) {
    std::vector<test::SweRecord> r;
    for (int t = first; t <= last; t += step) r.push_back(wind(y, m, d, t));
    return r;
}

struct DayFiles {
    PathText imf, sw;
};

DayFiles write_day(const std::string& root, int y, int m, int d, const std::vector<test::MfiRecord>& imf,
                   const std::vector<test::SweRecord>& sw) {
    const std::string dir = test::month_dir(root, y, m) + "/";
    test::MfiFile mf;
    mf.records = imf;
    test::SweFile sf;
    sf.records = sw;
    EXPECT_TRUE(test::write_mfi(dir + test::mfi_name(y, m, d), mf));
    EXPECT_TRUE(test::write_swe(dir + test::swe_name(y, m, d), sf));
    DayFiles f;
    f.imf = dir + test::mfi_name(y, m, d);
    f.sw = dir + test::swe_name(y, m, d);
    return f;
}

struct Shift {
    int32_t status = 0, shift_doy = 0;
    float by = -1, bz = -1, pdyn = -1, g1 = 7, g2 = 7, t_shift = 0;
};

Shift run(const DayFiles& f, float ut, int doy = kDoy, int year = kYear, const char* model = "T96") {
    Shift s;
    FText<4> m;
    m = model;
    IMFSW(year, doy, ut, s.by, s.bz, s.pdyn, s.g1, s.g2, m, f.imf, f.sw, s.status, s.shift_doy, s.t_shift);
    return s;
}

auto linear_b = [](int t) { return std::pair<float, float>(float(t) / 1000.0f, -float(t) / 2000.0f); };

TEST(TimeShift, ShiftFromTheSpacecraftToTenAndAHalfEarthRadii) {
    const std::string root = test::make_temp_dir("gs_shift");
    const DayFiles f = write_day(root, kYear, kMonth, kDay, mfi_series(kYear, kMonth, kDay, 0, 86340, 60, linear_b),
                                 swe_series(kYear, kMonth, kDay, 0, 86340, 60));
    // X = 1.5e6 km at |Vx| = 400 km/s: 3582.756 s of travel.
    const Shift s = run(f, 43200.0f);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.shift_doy, kDoy);
    EXPECT_NEAR(s.t_shift, 43200.0 - 3582.756, 4e-3);
    EXPECT_NEAR(s.by, s.t_shift / 1000.0, 1e-5);
    EXPECT_NEAR(s.bz, -s.t_shift / 2000.0, 1e-5);
    EXPECT_NEAR(s.pdyn, 1.33808, 1e-5);
    EXPECT_EQ(SW_SERIES.SW_T(shift_index_sw()), 39600.0f);
    EXPECT_EQ(IMF_SERIES.IMF_T(shift_index_imf()), 39660.0f);
    EXPECT_EQ(SW_SERIES.SW_VX(1), 400.0f);  // speeds made positive
    // G1 and G2 belong to the T01 model only.
    EXPECT_EQ(s.g1, 7.0f);
    EXPECT_EQ(s.g2, 7.0f);
    const Shift t01 = run(f, 43200.0f, kDoy, kYear, "T01");
    EXPECT_EQ(t01.status, 0);
    // About 40 nT By and -20 nT Bz at 400 km/s over the hour: G1 near 400 * 0.58 * 0.6, G2 near
    // the mean Bs, 18.9 nT (12 bins at 400 km/s times 0.000208333 is 1 per nT); above 10 it stays.
    EXPECT_GT(t01.g1, 120.0f);
    EXPECT_LT(t01.g1, 150.0f);
    EXPECT_NEAR(t01.g2, 18.9f, 0.3f);
}

TEST(TimeShift, PreviousDayBeforeTwoHours) {
    const std::string root = test::make_temp_dir("gs_prev");
    write_day(root, kYear, kMonth, kDay - 1, mfi_series(kYear, kMonth, kDay - 1, 0, 86340, 60, linear_b),
              swe_series(kYear, kMonth, kDay - 1, 0, 86340, 60));
    const DayFiles f = write_day(root, kYear, kMonth, kDay, mfi_series(kYear, kMonth, kDay, 0, 86340, 60, linear_b),
                                 swe_series(kYear, kMonth, kDay, 0, 86340, 60));
    Shift s = run(f, 7199.0f);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(IMF_SERIES.N_IMF, 2 * 1440);
    EXPECT_EQ(SW_SERIES.N_SW, 2 * 1440);
    EXPECT_EQ(IMF_SERIES.IMF_T(1), -86400.0f);
    EXPECT_EQ(IMF_SERIES.IMF_DOY(1), kDoy - 1);
    EXPECT_EQ(IMF_SERIES.IMF_T(1441), 0.0f);
    EXPECT_EQ(s.shift_doy, kDoy);

    s = run(f, 7200.0f);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(IMF_SERIES.N_IMF, 1440);
    EXPECT_EQ(SW_SERIES.N_SW, 1440);

    // Without the previous day's files an early observation fails.
    const std::string lone = test::make_temp_dir("gs_prev_missing");
    const DayFiles g = write_day(lone, kYear, kMonth, kDay, mfi_series(kYear, kMonth, kDay, 0, 86340, 60, linear_b),
                                 swe_series(kYear, kMonth, kDay, 0, 86340, 60));
    EXPECT_EQ(run(g, 7199.0f).status, -36);
    EXPECT_EQ(run(g, 7200.0f).status, 0);
}

TEST(TimeShift, FirstOfTheMonthAtHalfPastMidnight) {
    const std::string root = test::make_temp_dir("gs_first");
    write_day(root, 2005, 2, 28, mfi_series(2005, 2, 28, 0, 86340, 60, linear_b), swe_series(2005, 2, 28, 0, 86340, 60));
    const DayFiles f = write_day(root, 2005, 3, 1, mfi_series(2005, 3, 1, 0, 86340, 60, linear_b),
                                 swe_series(2005, 3, 1, 0, 86340, 60));
    const Shift s = run(f, 1800.0f, 60);
    ASSERT_EQ(s.status, 0);
    // The shifted time falls on the previous day: its By comes from the February file.
    EXPECT_NEAR(s.t_shift, 1800.0 - 3582.756, 4e-3);
    EXPECT_NEAR(s.by, (s.t_shift + 86400.0) / 1000.0, 1e-3);
    EXPECT_EQ(IMF_SERIES.IMF_DOY(1), 59);
}

TEST(TimeShift, SearchFailures) {
    const std::string root = test::make_temp_dir("gs_fail");
    const auto imf = mfi_series(kYear, kMonth, kDay, 0, 86340, 60, linear_b);
    auto upstream_inside = swe_series(kYear, kMonth, kDay, 0, 86340, 60);
    for (auto& r : upstream_inside) r.pos[0] = 66897.6f;  // at the reference distance: never taken

    auto gap_sw = swe_series(kYear, kMonth, kDay, 0, 39600, 60);
    for (auto& r : swe_series(kYear, kMonth, kDay, 39901, 86340, 60)) gap_sw.push_back(r);
    auto gap_sw_300 = swe_series(kYear, kMonth, kDay, 0, 39600, 60);
    for (auto& r : swe_series(kYear, kMonth, kDay, 39900, 86340, 60)) gap_sw_300.push_back(r);

    auto gap_imf = mfi_series(kYear, kMonth, kDay, 0, 39480, 60, linear_b);
    for (auto& r : mfi_series(kYear, kMonth, kDay, 39781, 86340, 60, linear_b)) gap_imf.push_back(r);
    auto gap_imf_300 = mfi_series(kYear, kMonth, kDay, 0, 39480, 60, linear_b);
    for (auto& r : mfi_series(kYear, kMonth, kDay, 39780, 86340, 60, linear_b)) gap_imf_300.push_back(r);

    struct Case {
        const char* what;
        std::vector<test::MfiRecord> imf;
        std::vector<test::SweRecord> sw;
        int32_t status;
    };
    const Case cases[] = {
        {"no record beyond 10.5 Earth radii", imf, upstream_inside, -52},
        {"only records after UT", imf, swe_series(kYear, kMonth, kDay, 43260, 86340, 60), -52},
        {"the record found is the last one", imf, swe_series(kYear, kMonth, kDay, 0, 39600, 60), -52},
        {"301 s solar-wind gap after the record found", imf, gap_sw, -51},
        {"300 s solar-wind gap", imf, gap_sw_300, 0},
        {"301 s IMF gap around the shifted time", gap_imf, swe_series(kYear, kMonth, kDay, 0, 86340, 60), -50},
        {"300 s IMF gap", gap_imf_300, swe_series(kYear, kMonth, kDay, 0, 86340, 60), 0},
        {"no IMF interval holds the shifted time", mfi_series(kYear, kMonth, kDay, 40000, 86340, 60, linear_b),
         swe_series(kYear, kMonth, kDay, 0, 86340, 60), -31},
    };
    int n = 0;
    for (const auto& c : cases) {
        const DayFiles f = write_day(root + "/" + std::to_string(++n), kYear, kMonth, kDay, c.imf, c.sw);
        EXPECT_EQ(run(f, 43200.0f).status, c.status) << c.what;
    }
}

TEST(TimeShift, RangeLimitsAndTheMidpoint) {
    // The record after the one found lies inside the reference distance, so the shifted time (10 s
    // of travel before UT) falls after it and becomes the midpoint of the two records: an IMF
    // record time, where the values are taken exactly.
    struct Case { float by, bz, np; int32_t status; };
    const Case cases[] = {{150.0f, -150.0f, 5.0f, 0},   {150.01f, 0.0f, 5.0f, -20}, {-150.01f, 0.0f, 5.0f, -20},
                          {0.0f, 150.01f, 5.0f, -21},   {0.0f, -150.01f, 5.0f, -21}, {0.0f, 0.0f, -1.0f, -22},
                          {0.0f, 0.0f, 999.0f, -22}};
    const std::string root = test::make_temp_dir("gs_range");
    int n = 0;
    for (const auto& c : cases) {
        const auto imf = mfi_series(kYear, kMonth, kDay, 39000, 41000, 30,
                                    [&](int) { return std::pair<float, float>(c.by, c.bz); });
        std::vector<test::SweRecord> sw;
        for (int t = 39000; t <= 39900; t += 60) sw.push_back(wind(kYear, kMonth, kDay, t, 1.5e6f, -400.0f, c.np));
        sw.push_back(wind(kYear, kMonth, kDay, 39960, 66897.6f + 4000.0f, -400.0f, c.np));
        sw.push_back(wind(kYear, kMonth, kDay, 40020, 60000.0f, -400.0f, c.np));
        const DayFiles f = write_day(root + "/" + std::to_string(++n), kYear, kMonth, kDay, imf, sw);
        const Shift s = run(f, 40060.0f);
        EXPECT_EQ(s.status, c.status) << c.by << " " << c.bz << " " << c.np;
        EXPECT_EQ(s.t_shift, 39990.0f);
        EXPECT_EQ(s.by, c.by);  // computed before the checks, so returned in every case
        EXPECT_EQ(s.bz, c.bz);
    }
}

TEST(TimeShift, InterpolationBetweenTwoRecords) {
    float a = 0, b = 0;
    INTERP(10.0f, 12.5f, 20.0f, 1.0f, 3.0f, -4.0f, 6.0f, a, b);
    EXPECT_FLOAT_EQ(a, 1.5f);
    EXPECT_FLOAT_EQ(b, -1.5f);
    INTERP(10.0f, 20.0f, 20.0f, 1.0f, 3.0f, -4.0f, 6.0f, a, b);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(b, 6.0f);
    // Two records of the same time: the first one's values, not 0/0.
    INTERP(10.0f, 10.0f, 10.0f, 1.0f, 3.0f, -4.0f, 6.0f, a, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, -4.0f);
}

}  // namespace
}  // namespace zyr

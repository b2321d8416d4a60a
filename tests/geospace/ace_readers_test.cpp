// The ACE magnetometer and solar-wind readers on files made by the fixture writers, and on the
// real magnetometer file of the test data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geospace/ace_readers.h"
#include "geospace_test_util.h"

namespace zyr {
namespace {

using test::epoch_of;

// One temporary directory is made on the first call and shared by every test in the run.
std::string scratch(const std::string& name) {
    static const std::string dir = test::make_temp_dir("gs_ace");
    return dir + "/" + name;
}

PathText path_text(const std::string& s) {
    PathText t;
    t = s;
    return t;
}

// Status starts at 0, so a reader that returns without setting it leaves 0.
struct Mfi {
    std::unique_ptr<ImfSeries> s = std::make_unique<ImfSeries>();
    int32_t status = 0;
};

// Each call writes a new numbered file, so no read sees an earlier test's file. N_IMF is preset to
// held so the records land after those already counted. The default day 74 is 15 March 2005.
Mfi read_mfi(const test::MfiFile& f, int year = 2005, int doy = 74, int32_t held = 0) {
    static int n = 0;
    const std::string path = scratch("mfi" + std::to_string(++n) + ".cdf");
    EXPECT_TRUE(test::write_mfi(path, f));
    Mfi r;
    r.s->N_IMF = held;
    READ_CDF_MFI(year, doy, path_text(path), *r.s, r.status);
    return r;
}

struct Swe {
    std::unique_ptr<SwSeries> s = std::make_unique<SwSeries>();
    int32_t status = 0;
};

// Same scheme for the solar-wind reader, preset through N_SW.
Swe read_swe(const test::SweFile& f, int year = 2005, int doy = 74, int32_t held = 0) {
    static int n = 0;
    const std::string path = scratch("swe" + std::to_string(++n) + ".cdf");
    EXPECT_TRUE(test::write_swe(path, f));
    Swe r;
    r.s->N_SW = held;
    READ_CDF_SWE(year, doy, path_text(path), *r.s, r.status);
    return r;
}

double t0(double s) { return epoch_of(2005, 3, 15, s); }  // day 74

// Three of the six records survive: |By| or |Bz| of 199.9 passes while 200 is dropped, fill values
// are dropped, and Bx of 500 does not matter.
TEST(AceReaders, MagnetometerRecordsAndFilters) {
    test::MfiFile f;
    f.records = {{t0(13.4), 1, 2, 3},
                 {t0(60), 1, 199.9f, -199.9f},
                 {t0(120), 1, 200, 0},     // |By| = 200: dropped
                 {t0(180), 1, 0, -200},    // |Bz| = 200: dropped
                 {t0(240), 1, -1e31f, 0},  // fill value: dropped
                 {t0(86399), 500, 4, 5}};  // Bx is not looked at
    const Mfi r = read_mfi(f);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.s->N_IMF, 3);
    // Times are stored as whole seconds of the day: 13.4 s becomes 13.
    EXPECT_EQ(r.s->IMF_T(1), 13.0f);  // whole seconds
    EXPECT_EQ(r.s->IMF_BY(1), 2.0f);
    EXPECT_EQ(r.s->IMF_BZ(1), 3.0f);
    EXPECT_EQ(r.s->IMF_BY(2), 199.9f);
    EXPECT_EQ(r.s->IMF_T(3), 86399.0f);
    EXPECT_EQ(r.s->IMF_DOY(3), 74);

    // Appended after the records already held.
    const Mfi more = read_mfi(f, 2005, 74, 100);
    // With 100 held, the three new records take slots 101..103.
    EXPECT_EQ(more.s->N_IMF, 103);
    EXPECT_EQ(more.s->IMF_T(101), 13.0f);
}

TEST(AceReaders, FieldVariableChosenByTitle) {
    struct Case { std::string title, var; int32_t status; };
    // A title starting with "ACE", "ACE" alone included, goes with BGSM, and "Wind MFI" with
    // BGSMc; any other pairing gives -37.
    const Case cases[] = {{"ACE> Magnetometer Parameters", "BGSM", 0}, {"ACE", "BGSM", 0},
                          {"Wind MFI", "BGSMc", 0},                   {"ACE> Magnetometer", "BGSMc", -37},
                          {"Wind MFI", "BGSM", -37}};
    for (const auto& c : cases) {
        test::MfiFile f;
        f.title = c.title;
        f.field_var = c.var;
        f.records = {{t0(0), 1, 2, 3}, {t0(16), 1, 2, 3}};
        EXPECT_EQ(read_mfi(f).status, c.status) << c.title << " " << c.var;
    }
}

TEST(AceReaders, MagnetometerFailures) {
    const std::vector<test::MfiRecord> two = {{t0(0), 1, 2, 3}, {t0(16), 1, 2, 3}};
    struct Case { const char* what; test::MfiFile f; int year, doy; int32_t status; int32_t n; };
    test::MfiFile base;
    base.records = two;
    test::MfiFile no_title = base, no_epoch = base, no_field = base, one = base, other_day = base,
                  epoch0 = base, empty = base, late_other_day = base;
    no_title.title = "";
    no_epoch.with_epoch = false;
    no_field.field_var = "";
    one.records.resize(1);
    other_day.records = {{epoch_of(2005, 3, 16, 0), 1, 2, 3}, {t0(16), 1, 2, 3}};
    late_other_day.records = {{t0(0), 1, 2, 3}, {t0(16), 1, 2, 3}, {t0(86400), 1, 2, 3}};
    epoch0.records = {{t0(0), 1, 2, 3}, {t0(16), 1, 2, 3}, {0.0, 1, 2, 3}, {t0(48), 1, 2, 3}};
    empty.records.clear();
    // The file's structure (title, Epoch, field variable, or fewer than two records) gives -37,
    // and the wrong day or year gives -38. Records read before a failure stay counted: one for
    // "one record" and two before the next day's record. An epoch of 0 stops the reading with
    // status 0.
    const Case cases[] = {
        {"no TITLE", no_title, 2005, 74, -37, 0},
        {"no Epoch", no_epoch, 2005, 74, -37, 0},
        {"no field", no_field, 2005, 74, -37, 0},
        {"one record", one, 2005, 74, -37, 1},
        {"no record", empty, 2005, 74, -37, 0},
        {"another day", other_day, 2005, 74, -38, 0},
        {"a later record of the next day", late_other_day, 2005, 74, -38, 2},
        {"another year", base, 2004, 74, -38, 0},
        {"EPOCH 0 ends the reading", epoch0, 2005, 74, 0, 2},
    };
    for (const auto& c : cases) {
        const Mfi r = read_mfi(c.f, c.year, c.doy);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.s->N_IMF, c.n) << c.what;
    }
    Mfi r;
    // An empty path and a file that is no CDF both give -36.
    READ_CDF_MFI(2005, 74, path_text(""), *r.s, r.status);
    EXPECT_EQ(r.status, -36);
    test::write_file(scratch("not_a_cdf.cdf"), "Dst\n");
    READ_CDF_MFI(2005, 74, path_text(scratch("not_a_cdf.cdf")), *r.s, r.status);
    EXPECT_EQ(r.status, -36);
}

TEST(AceReaders, SeriesNeverOverflow) {
    test::MfiFile f;
    // Steps of 60 s from 0 to 5940 s make 100 records.
    f.records = test::quiet_mfi(2005, 3, 15, 60, 0, 60 * 99);  // 100 records
    // 100 records into 100 free slots fill the series exactly. With 99 free slots the read gives
    // -37 and the count stops at kSeriesSlots. The solar-wind series gives -40 instead.
    Mfi r = read_mfi(f, 2005, 74, kSeriesSlots - 100);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.s->N_IMF, kSeriesSlots);
    r = read_mfi(f, 2005, 74, kSeriesSlots - 99);
    EXPECT_EQ(r.status, -37);
    EXPECT_EQ(r.s->N_IMF, kSeriesSlots);

    test::SweFile s;
    s.records = test::quiet_swe(2005, 3, 15, 60, 0, 60 * 99);
    Swe w = read_swe(s, 2005, 74, kSeriesSlots - 99);
    EXPECT_EQ(w.status, -40);
    EXPECT_EQ(w.s->N_SW, kSeriesSlots);
}

TEST(AceReaders, SolarWindRecordsAndFilters) {
    test::SweFile f;
    // Np of 999.9 passes while 1000 is dropped, fill is dropped, and |Vx| of 100000 is dropped
    // while Vz of -99999 passes. XSC is the x of the spacecraft position.
    f.records = {{t0(30), 5, {-400, 10, -5}, {1.5e6f, -2e5f, 1e5f}},
                 {t0(94), 1000, {-400, 0, 0}, {1.5e6f, 0, 0}},      // Np = 1000: dropped
                 {t0(158), -1e31f, {-400, 0, 0}, {1.5e6f, 0, 0}},   // fill: dropped
                 {t0(222), 5, {-1e5f, 0, 0}, {1.5e6f, 0, 0}},       // |Vx| = 100000: dropped
                 {t0(286), 999.9f, {0, 0, -99999}, {1.4e6f, 0, 0}}};
    const Swe r = read_swe(f);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.s->N_SW, 2);
    EXPECT_EQ(r.s->SW_T(1), 30.0f);
    EXPECT_EQ(r.s->SW_XSC(1), 1.5e6f);
    EXPECT_EQ(r.s->SW_VX(1), -400.0f);
    EXPECT_EQ(r.s->SW_VY(1), 10.0f);
    EXPECT_EQ(r.s->SW_VZ(1), -5.0f);
    // Pressure in nPa is 1.6726e-6 × Np × |V|², with |V|² = 400² + 10² + 5² = 160125, giving about
    // 1.33913.
    EXPECT_NEAR(r.s->SW_PDYN(1), 1.6726e-6 * 5 * (160000 + 100 + 25), 1e-5);
    EXPECT_EQ(r.s->SW_T(2), 286.0f);
    EXPECT_EQ(r.s->SW_XSC(2), 1.4e6f);
    EXPECT_EQ(r.s->SW_DOY(2), 74);

    // Np = 5 at 400 km/s: 1.33808 nPa.
    test::SweFile g;
    g.records = {{t0(0), 5, {-400, 0, 0}, {1.5e6f, 0, 0}}};
    const Swe one = read_swe(g);
    // The magnetometer reader gives -37 for one record; here a single record is accepted.
    EXPECT_EQ(one.status, 0);  // a single record is accepted
    ASSERT_EQ(one.s->N_SW, 1);
    EXPECT_NEAR(one.s->SW_PDYN(1), 1.33808, 1e-6);
}

TEST(AceReaders, SolarWindFailures) {
    test::SweFile base;
    base.records = {{t0(0), 5, {-400, 0, 0}, {1.5e6f, 0, 0}}, {t0(64), 5, {-400, 0, 0}, {1.5e6f, 0, 0}}};
    test::SweFile no_title = base, no_epoch = base, no_np = base, no_v = base, no_pos = base, empty = base,
                  other_day = base, epoch0 = base;
    no_title.title = "";
    no_epoch.with_epoch = false;
    no_np.with_np = false;
    no_v.with_v = false;
    no_pos.with_pos = false;
    empty.records.clear();
    other_day.records.push_back({epoch_of(2005, 3, 16, 0), 5, {-400, 0, 0}, {1.5e6f, 0, 0}});
    epoch0.records.insert(epoch0.records.begin() + 1, {0.0, 5, {-400, 0, 0}, {1.5e6f, 0, 0}});
    struct Case { const char* what; const test::SweFile& f; int32_t status; int32_t n; };
    // A missing variable or no records gives -40. A next-day record gives -41 after the two
    // earlier ones are counted. An epoch of 0 stops the reading with one record kept and status 0.
    const Case cases[] = {
        {"no TITLE", no_title, -40, 0}, {"no Epoch", no_epoch, -40, 0}, {"no Np", no_np, -40, 0},
        {"no V_GSM", no_v, -40, 0},     {"no SC_pos_GSM", no_pos, -40, 0}, {"no record", empty, -40, 0},
        {"a record of the next day", other_day, -41, 2},                {"EPOCH 0", epoch0, 0, 1},
    };
    for (const auto& c : cases) {
        const Swe r = read_swe(c.f);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.s->N_SW, c.n) << c.what;
    }
    Swe r;
    READ_CDF_SWE(2005, 74, path_text(scratch("none.cdf")), *r.s, r.status);
    // A file that does not exist gives -39.
    EXPECT_EQ(r.status, -39);
}

TEST(AceReaders, RealMagnetometerFile) {
    const std::string path = test::real_cdf("ace/ac_h0_mfi_20230102_v07.cdf");
    Mfi r;
    READ_CDF_MFI(2023, 2, path_text(path), *r.s, r.status);
    EXPECT_EQ(r.status, 0);
    // 5400 records for 2023 day 2, from 13 s to 86397 s.
    ASSERT_EQ(r.s->N_IMF, 5400);
    EXPECT_EQ(r.s->IMF_T(1), 13.0f);
    EXPECT_EQ(r.s->IMF_T(5400), 86397.0f);
    EXPECT_EQ(r.s->IMF_DOY(5400), 2);
    // Times must rise strictly through the whole series.
    for (int i = 2; i <= r.s->N_IMF; ++i) ASSERT_GT(r.s->IMF_T(i), r.s->IMF_T(i - 1)) << i;
    // The same file taken for another day is refused.
    Mfi wrong;
    READ_CDF_MFI(2023, 3, path_text(path), *wrong.s, wrong.status);
    EXPECT_EQ(wrong.status, -38);
}

}  // namespace
}  // namespace zyr

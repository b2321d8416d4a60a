// The reader on the real files kept with the test data.
#include <gtest/gtest.h>

#include <cmath>

#include "cdf/cdf.h"
#include "support/test_support.h"

namespace zyr::cdf {
namespace {

// Declares a std::string path_<id> with the resolved data path and a null handle named id, then
// asserts the open succeeded. Because it uses ASSERT_EQ, it only works inside a test body or
// another void function. Later code can reuse path_<id>, as Version25File does.
#define OPEN_REAL(id, rel)                                             \
    std::string path_##id = test::real_cdf(rel);                       \
    CdfId id = nullptr;                                                \
    ASSERT_EQ(CDF_open(path_##id, id), CDF_OK) << path_##id;

// Holds the seven fields that EPOCH_breakdown fills through its reference parameters, in the order
// of that call's arguments.
struct Moment {
    long year, month, day, hour, minute, second, msec;
};
Moment breakdown(double epoch) {
    Moment m{};
    EPOCH_breakdown(epoch, m.year, m.month, m.day, m.hour, m.minute, m.second, m.msec);
    return m;
}

TEST(CdfRealFiles, DailyMagnetometerFile) {
    OPEN_REAL(id, "ace/ac_h0_mfi_20230102_v07.cdf");
    // The title attribute has exactly one global entry here: entry 1 reads back and entry 2 fails.
    long title = CDF_get_attr_num(id, "TITLE");
    ASSERT_GE(title, 1);
    FText<100> text;
    ASSERT_EQ(CDF_get_attr_gentry(id, title, 1, text), CDF_OK);
    EXPECT_EQ(text, "ACE> Magnetometer Parameters");
    EXPECT_NE(CDF_get_attr_gentry(id, title, 2, text), CDF_OK);

    long epoch = CDF_get_var_num(id, "Epoch"), bgsm = CDF_get_var_num(id, "BGSM");
    long pos = CDF_get_var_num(id, "SC_pos_GSM");
    ASSERT_GE(epoch, 1);
    ASSERT_GE(bgsm, 1);
    ASSERT_GE(pos, 1);
    // Lookups match the whole name, so a name that only extends BGSM is not found and gives a
    // number of 0 or less.
    EXPECT_LE(CDF_get_var_num(id, "BGSMc"), 0);

    double t = 0;
    // Record and element numbers start at 1, and the first Epoch value breaks down to 00:00:13 on
    // the file's day.
    ASSERT_EQ(CDF_get_var_value(id, epoch, 1, 1, t), CDF_OK);
    Moment m = breakdown(t);
    EXPECT_EQ(m.year, 2023); EXPECT_EQ(m.month, 1); EXPECT_EQ(m.day, 2);
    EXPECT_EQ(m.hour, 0); EXPECT_EQ(m.minute, 0); EXPECT_EQ(m.second, 13); EXPECT_EQ(m.msec, 0);

    // Field values are compared exactly, but positions only to within 1.0 of the whole-number
    // figures in p1.
    const float b1[3] = {-3.794f, 2.455f, 1.089f};
    const float p1[3] = {1424183.f, 214971.f, 94106.f};
    for (int e = 1; e <= 3; ++e) {
        float b = 0, p = 0;
        ASSERT_EQ(CDF_get_var_value(id, bgsm, 1, e, b), CDF_OK);
        EXPECT_EQ(b, b1[e - 1]);
        ASSERT_EQ(CDF_get_var_value(id, pos, 1, e, p), CDF_OK);
        EXPECT_NEAR(p, p1[e - 1], 1.0f);
    }
    float x = 0;
    // Element numbers outside 1..3 fail for the three-element BGSM, both just past the end and at
    // 0.
    EXPECT_NE(CDF_get_var_value(id, bgsm, 1, 4, x), CDF_OK);
    EXPECT_NE(CDF_get_var_value(id, bgsm, 1, 0, x), CDF_OK);

    // Every record is there, in time order, one day long; record 5401 is not.
    double prev = 0;
    // The first record is at 00:00:13 and the last at 23:59:57, so 5400 records span 86384 s over
    // 5399 gaps, 16 s apart on average.
    for (long r = 1; r <= 5400; ++r) {
        ASSERT_EQ(CDF_get_var_value(id, epoch, r, 1, t), CDF_OK) << r;
        ASSERT_GT(t, prev) << r;
        prev = t;
        ASSERT_EQ(CDF_get_var_value(id, bgsm, r, 3, x), CDF_OK) << r;
    }
    m = breakdown(prev);
    EXPECT_EQ(m.day, 2); EXPECT_EQ(m.hour, 23); EXPECT_EQ(m.minute, 59); EXPECT_EQ(m.second, 57);
    // Past the last record the status is exactly CDF_NO_SUCH_RECORD, not just any failure, for
    // both variables.
    EXPECT_EQ(CDF_get_var_value(id, epoch, 5401, 1, t), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_get_var_value(id, bgsm, 5401, 1, x), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_close(id), CDF_OK);
    // Closing also sets the caller's handle back to nullptr.
    EXPECT_EQ(id, nullptr);
}

// This file has the same title and variables but no records: lookups work, and record 1 of either
// variable reports CDF_NO_SUCH_RECORD.
TEST(CdfRealFiles, EmptyMasterFile) {
    OPEN_REAL(id, "ace/ac_h0_mfi_00000000_v01.cdf");
    FText<100> text;
    ASSERT_EQ(CDF_get_attr_gentry(id, CDF_get_attr_num(id, "TITLE"), 1, text), CDF_OK);
    EXPECT_EQ(text, "ACE> Magnetometer Parameters");
    long epoch = CDF_get_var_num(id, "Epoch"), bgsm = CDF_get_var_num(id, "BGSM");
    ASSERT_GE(epoch, 1);
    ASSERT_GE(bgsm, 1);
    double t = 0;
    EXPECT_EQ(CDF_get_var_value(id, epoch, 1, 1, t), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_get_var_value(id, bgsm, 1, 1, t), CDF_NO_SUCH_RECORD);
    CDF_close(id);
}

TEST(CdfRealFiles, NotACdfFailsToOpen) {
    std::string path = test::real_cdf("structure/not_a_cdf.cdf");
    CdfId id = nullptr;
    // A file that is not a CDF fails to open and leaves the handle null. A missing path, an
    // all-blank name and a folder fail too.
    EXPECT_NE(CDF_open(path, id), CDF_OK);
    EXPECT_EQ(id, nullptr);
    EXPECT_NE(CDF_open(path + ".missing", id), CDF_OK);
    EXPECT_NE(CDF_open("   ", id), CDF_OK);
    EXPECT_NE(CDF_open(test::real_cdf("structure"), id), CDF_OK);  // a folder
}

// Integer variables whose record r holds `step * (r - 1)`, read to their last record and past it.
TEST(CdfRealFiles, IndexCases) {
    struct Case {
        const char* file;
        const char* var;
        long records;
        double step;
    };
    // Each row gives the file, the variable, the record count and the step. For legacy_rvar,
    // records 1..4 read 0, 10, 20 and 30, and record 5 is refused.
    const Case cases[] = {
        {"structure/rvariable.cdf", "legacy_rvar", 4, 10},   // index claims 2048 records
        {"structure/contiguous.cdf", "whole_zvar", 10, 1},
        {"structure/fragmented.cdf", "split_zvar", 10, 1},   // two data records
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OPEN_REAL(id, c.file);
        long v = CDF_get_var_num(id, c.var);
        ASSERT_GE(v, 1);
        double x = -1;
        for (long r = 1; r <= c.records; ++r) {
            ASSERT_EQ(CDF_get_var_value(id, v, r, 1, x), CDF_OK) << r;
            EXPECT_EQ(x, c.step * double(r - 1)) << r;
        }
        EXPECT_EQ(CDF_get_var_value(id, v, c.records + 1, 1, x), CDF_NO_SUCH_RECORD);
        // Record 0 is refused with the same status as the record one past the end.
        EXPECT_EQ(CDF_get_var_value(id, v, 0, 1, x), CDF_NO_SUCH_RECORD);
        CDF_close(id);
    }
}

// The little-endian column-major file and its two whole-file compressed copies read the same:
// counters laid out over 2, 3 and 5 dimensions read back in row-major element order.
TEST(CdfRealFiles, LittleEndianColumnMajorAndWholeFileCompression) {
    // All three files must pass the same checks, so compression may not change any value read.
    for (const char* file : {"structure/a_col_major_cdf.cdf", "structure/a_compressed_cdf.cdf",
                             "structure/a_rle_compressed_cdf.cdf"}) {
        SCOPED_TRACE(file);
        OPEN_REAL(id, file);
        for (const char* name : {"var2d_counter", "var3d_counter", "var5d_counter"}) {
            SCOPED_TRACE(name);
            long v = CDF_get_var_num(id, name);
            ASSERT_GE(v, 1);
            CdfVarInfo info;
            ASSERT_EQ(CDF_inquire_var(id, v, info), CDF_OK);
            EXPECT_TRUE(info.z);
            // At least two values per record, so the element loop tests the ordering.
            ASSERT_GT(info.values_per_record, 1);
            for (long r = 1; r <= info.last_record; ++r)
                for (long e = 1; e <= info.values_per_record; ++e) {
                    double x = -1;
                    ASSERT_EQ(CDF_get_var_value(id, v, r, e, x), CDF_OK);
                    // The counter runs on across records: with 6 values per record, record 2
                    // element 1 must read 6 and element 6 must read 11.
                    ASSERT_EQ(x, double((r - 1) * info.values_per_record + e - 1)) << r << " " << e;
                }
        }
        long var = CDF_get_var_num(id, "var");
        double x = 0;
        ASSERT_EQ(CDF_get_var_value(id, var, 2, 1, x), CDF_OK);
        EXPECT_NEAR(x, 0.998027, 1e-6);
        float f = 0;
        ASSERT_EQ(CDF_get_var_value(id, var, 2, 1, f), CDF_OK);
        // The float read must equal exactly the double read cast to float.
        EXPECT_EQ(f, float(x));  // narrowed on request
        long epoch = CDF_get_var_num(id, "epoch");
        ASSERT_EQ(CDF_get_var_value(id, epoch, 1, 1, x), CDF_OK);
        // Only a plausible year is checked for this epoch variable.
        EXPECT_GT(breakdown(x).year, 1900);
        CDF_close(id);
    }
}

TEST(CdfRealFiles, Version25File) {
    OPEN_REAL(id, "structure/ac_h2_sis_20101105_v06.cdf");
    long epoch = CDF_get_var_num(id, "Epoch");
    ASSERT_GE(epoch, 1);
    // One Epoch record per hour: record r falls at hour r-1 of the file's day, so record 24 is
    // 23:00 and record 25 does not exist.
    for (long r = 1; r <= 24; ++r) {
        double t = 0;
        ASSERT_EQ(CDF_get_var_value(id, epoch, r, 1, t), CDF_OK) << r;
        Moment m = breakdown(t);
        EXPECT_EQ(m.year, 2010); EXPECT_EQ(m.month, 11); EXPECT_EQ(m.day, 5);
        EXPECT_EQ(m.hour, r - 1); EXPECT_EQ(m.minute, 0); EXPECT_EQ(m.second, 0);
    }
    double t = 0;
    EXPECT_EQ(CDF_get_var_value(id, epoch, 25, 1, t), CDF_NO_SUCH_RECORD);
    FText<100> text;
    ASSERT_EQ(CDF_get_attr_gentry(id, CDF_get_attr_num(id, "TITLE"), 1, text), CDF_OK);
    EXPECT_EQ(text.view().substr(0, 3), "ACE");
    CDF_close(id);

    // The same layout marked as an older release, or as version 1, is refused.
    std::string img = test::read_file(path_id);
    for (auto [at, value] : {std::pair{27, 4}, std::pair{23, 1}}) {
        std::string old = img;
        old[size_t(at)] = char(value);
        CdfId older = nullptr;
        EXPECT_EQ(CDF_open_memory(old.data(), old.size(), older), CDF_UNSUPPORTED) << at;
    }
}

}  // namespace
}  // namespace zyr::cdf

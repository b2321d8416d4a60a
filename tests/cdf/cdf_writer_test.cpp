// Files made by the test-side writer read back through the reader: every layout the writer
// can produce, both majorities, and the attribute lookups.
#include <gtest/gtest.h>

#include <cstring>

#include "cdf/cdf.h"
#include "fixtures/cdf_writer.h"
#include "support/test_support.h"

namespace zyr::cdf {
namespace {

using test::CdfWriter;

// A failed open is recorded by EXPECT_EQ, and the null handle is still returned, so callers
// ASSERT_NE before using it.
CdfId open_image(const std::vector<uint8_t>& img) {
    CdfId id = nullptr;
    EXPECT_EQ(CDF_open_memory(img.data(), img.size(), id), CDF_OK);
    return id;
}

// A day of magnetometer and solar-wind like records, as the geospace fixtures use them.
TEST(CdfWriter, AceLikeFileReadsBackFromDisk) {
    CdfWriter w;
    // Two TITLE entries, so entry 2 reads back and entry 3 reports CDF_NO_SUCH_ENTRY.
    w.add_global_text("TITLE", "ACE> Magnetometer Parameters");
    w.add_global_text("TITLE", "second entry");
    w.add_global_text("Source_name", "AC>Advanced Composition Explorer");
    int epoch = w.add_variable("Epoch", CDF_EPOCH, {}, false);
    int bgsm = w.add_variable("BGSM", CDF_REAL4, {3}, false, true);
    int np = w.add_variable("Np", CDF_REAL4, {}, true);
    int v = w.add_variable("V_GSM", CDF_REAL4, {3}, true, true);
    // Records are 16000 ms apart, so record r+1 sits 16·r seconds after t0.
    const double t0 = 63839836813000.0;  // 2023-01-02 00:00:13
    const int n = 300;
    for (int r = 0; r < n; ++r) {
        w.append_record(epoch, {t0 + 16000.0 * r});
        // Values pass through REAL4 storage, so the checks below compare against the same
        // expressions cast to float.
        w.append_record(bgsm, {-3.794 + r, 2.455 - r, 1.089 * r});
        w.append_record(np, {5.0 + 0.25 * r});
        w.append_record(v, {-400.0 - r, 10.5, -3.25 + r});
    }
    // The file goes into a fresh temporary folder under the name of a real daily file and is then
    // opened by path.
    std::string dir = test::make_temp_dir("cdf_writer");
    std::string path = dir + "/ac_h0_mfi_20230102_v07.cdf";
    ASSERT_TRUE(w.write(path));

    CdfId id = nullptr;
    ASSERT_EQ(CDF_open(path + "   ", id), CDF_OK);  // trailing blanks of a fixed-length name
    FText<100> text;
    long title = CDF_get_attr_num(id, "TITLE");
    ASSERT_EQ(CDF_get_attr_gentry(id, title, 1, text), CDF_OK);
    EXPECT_EQ(text, "ACE> Magnetometer Parameters");
    ASSERT_EQ(CDF_get_attr_gentry(id, title, 2, text), CDF_OK);
    EXPECT_EQ(text, "second entry");
    EXPECT_EQ(CDF_get_attr_gentry(id, title, 3, text), CDF_NO_SUCH_ENTRY);
    EXPECT_LT(CDF_get_attr_num(id, "title"), 0);  // names are case-sensitive

    long ve = CDF_get_var_num(id, "Epoch"), vb = CDF_get_var_num(id, "BGSM");
    long vn = CDF_get_var_num(id, "Np"), vv = CDF_get_var_num(id, "V_GSM");
    ASSERT_GE(ve, 1); ASSERT_GE(vb, 1); ASSERT_GE(vn, 1); ASSERT_GE(vv, 1);
    CdfVarInfo info;
    ASSERT_EQ(CDF_inquire_var(id, vv, info), CDF_OK);
    EXPECT_TRUE(info.z);
    // last_record equals the record count, since records are numbered from 1.
    EXPECT_EQ(info.last_record, n);
    for (int r = 0; r < n; ++r) {
        double t = 0;
        ASSERT_EQ(CDF_get_var_value(id, ve, r + 1, 1, t), CDF_OK);
        EXPECT_EQ(t, t0 + 16000.0 * r);
        // Epoch has no varying dimension: every element is the one stored value.
        for (long e = 2; e <= 3; ++e) {
            double te = 0;
            ASSERT_EQ(CDF_get_var_value(id, ve, r + 1, e, te), CDF_OK);
            EXPECT_EQ(te, t);
        }
        float b[3], vel[3], dens;
        for (int e = 0; e < 3; ++e) {
            ASSERT_EQ(CDF_get_var_value(id, vb, r + 1, e + 1, b[e]), CDF_OK);
            ASSERT_EQ(CDF_get_var_value(id, vv, r + 1, e + 1, vel[e]), CDF_OK);
        }
        ASSERT_EQ(CDF_get_var_value(id, vn, r + 1, 1, dens), CDF_OK);
        EXPECT_EQ(b[0], float(-3.794 + r)); EXPECT_EQ(b[1], float(2.455 - r)); EXPECT_EQ(b[2], float(1.089 * r));
        EXPECT_EQ(vel[0], float(-400.0 - r)); EXPECT_EQ(vel[1], 10.5f); EXPECT_EQ(vel[2], float(-3.25 + r));
        EXPECT_EQ(dens, float(5.0 + 0.25 * r));
    }
    double x = 0;
    EXPECT_EQ(CDF_get_var_value(id, ve, n + 1, 1, x), CDF_NO_SUCH_RECORD);
    EXPECT_EQ(CDF_get_var_value(id, vv, n + 1, 1, x), CDF_NO_SUCH_RECORD);
    // Np was added with the fourth argument true and rejects element 2. Epoch, added with false,
    // accepted elements 2 and 3 above.
    EXPECT_EQ(CDF_get_var_value(id, vn, 1, 2, x), CDF_NO_SUCH_ELEMENT);
    // Only four variables were added, so number 99 is unknown.
    EXPECT_EQ(CDF_get_var_value(id, 99, 1, 1, x), CDF_NO_SUCH_VAR);
    EXPECT_EQ(CDF_close(id), CDF_OK);
}

// Records split over many data records, under chained or nested index records, plain or GZIP.
TEST(CdfWriter, IndexLayoutsReadBack) {
    struct Case {
        long per_block, fanout;
        bool nested, gzip;
    };
    // Each row is per_block, fanout, nested and gzip. All four go to set_layout for both
    // variables, and gzip also goes to add_variable.
    const Case cases[] = {
        {0, 0, false, false}, {0, 0, false, true}, {7, 3, false, false},
        {7, 3, true, false},  {1, 2, true, true},  {4, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.per_block << " " << c.fanout << " " << c.nested << " " << c.gzip);
        CdfWriter w;
        int a = w.add_variable("a", CDF_REAL8, {}, true, c.gzip);
        int b = w.add_variable("b", CDF_INT4, {3}, false, c.gzip);
        w.set_layout(a, c.per_block, c.fanout, c.nested);
        w.set_layout(b, c.per_block, c.fanout, c.nested);
        // 61 is prime, so no per_block value above 1 in the table divides it evenly.
        const int n = 61;
        for (int r = 0; r < n; ++r) {
            w.append_record(a, {0.5 * r});
            w.append_record(b, {double(r), double(-r), double(1000 + r)});
        }
        CdfId id = open_image(w.image());
        ASSERT_NE(id, nullptr);
        const long va = CDF_get_var_num(id, "a"), vb = CDF_get_var_num(id, "b");
        // Read backwards so that every lookup misses the last segment used.
        for (int r = n - 1; r >= 0; --r) {
            double x = -1;
            ASSERT_EQ(CDF_get_var_value(id, va, r + 1, 1, x), CDF_OK) << r;
            EXPECT_EQ(x, 0.5 * r);
            // Element 3 of b holds 1000 + r, read into a double from INT4 storage.
            ASSERT_EQ(CDF_get_var_value(id, vb, r + 1, 3, x), CDF_OK) << r;
            EXPECT_EQ(x, 1000 + r);
        }
        double x;
        EXPECT_EQ(CDF_get_var_value(id, va, n + 1, 1, x), CDF_NO_SUCH_RECORD);
        CDF_close(id);
    }
}

// Element numbers count values with the last dimension fastest, whatever the file's majority.
TEST(CdfWriter, MultiDimensionalVariablesInBothMajorities) {
    for (bool column : {false, true}) {
        SCOPED_TRACE(column ? "column major" : "row major");
        // cube holds 2*3*4 = 24 values a record and grid holds 6. Element i+1 must read the i-th
        // value appended, so cube record 2 element 5 reads 104 in both majorities.
        CdfWriter w({2, 3});
        w.set_column_major(column);
        int z = w.add_variable("cube", CDF_REAL8, {2, 3, 4}, true);
        int r = w.add_variable("grid", CDF_INT2, {2, 3}, false);
        // const has no dimensions, yet it is read at elements 1 to 6 below, and each read gives
        // that record's single value k.
        int c = w.add_variable("const", CDF_INT2, {}, false);
        for (int k = 0; k < 3; ++k) {
            std::vector<double> cube, grid;
            for (int i = 0; i < 24; ++i) cube.push_back(100 * k + i);
            for (int i = 0; i < 6; ++i) grid.push_back(-(10 * k + i));
            w.append_record(z, cube);
            w.append_record(r, grid);
            w.append_record(c, {double(k)});
        }
        CdfId id = open_image(w.image());
        ASSERT_NE(id, nullptr);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 24; ++i) {
                double x = -1;
                ASSERT_EQ(CDF_get_var_value(id, CDF_get_var_num(id, "cube"), k + 1, i + 1, x), CDF_OK);
                EXPECT_EQ(x, 100 * k + i);
            }
            for (int i = 0; i < 6; ++i) {
                double x = 1, y = -1;
                ASSERT_EQ(CDF_get_var_value(id, CDF_get_var_num(id, "grid"), k + 1, i + 1, x), CDF_OK);
                EXPECT_EQ(x, -(10 * k + i));
                ASSERT_EQ(CDF_get_var_value(id, CDF_get_var_num(id, "const"), k + 1, i + 1, y), CDF_OK);
                EXPECT_EQ(y, k);
            }
        }
        CDF_close(id);
    }
}

// An attribute of variable scope, and a global entry that is not text, are failures.
TEST(CdfWriter, AttributeScopeAndEntryType) {
    CdfWriter w;
    w.add_global_text("TITLE", "ACE> x");
    w.add_global_text("UNITS", "nT");
    std::vector<uint8_t> img = w.image();
    auto find = [&](const char* s) {
        auto it = std::search(img.begin(), img.end(), s, s + std::strlen(s));
        return size_t(it - img.begin());
    };
    // Scope field of the UNITS descriptor: 40 bytes before its name; the entry record follows
    // the 324-byte descriptor, its data type 24 bytes in.
    size_t units = find("UNITS") - 68;
    img[units + 31] = 2;              // variable scope
    size_t title_entry = find("TITLE") - 68 + 324;
    img[title_entry + 27] = CDF_INT4;
    CdfId id = open_image(img);
    ASSERT_NE(id, nullptr);
    FText<100> text;
    // After the patches, UNITS fails as not global and TITLE's entry fails as the wrong type,
    // instead of returning text.
    EXPECT_EQ(CDF_get_attr_gentry(id, CDF_get_attr_num(id, "UNITS"), 1, text), CDF_NOT_GLOBAL);
    EXPECT_EQ(CDF_get_attr_gentry(id, CDF_get_attr_num(id, "TITLE"), 1, text), CDF_BAD_ENTRY_TYPE);
    // Only two attributes exist, so numbers 3 and 0 are both unknown.
    EXPECT_EQ(CDF_get_attr_gentry(id, 3, 1, text), CDF_NO_SUCH_ATTR);
    EXPECT_EQ(CDF_get_attr_gentry(id, 0, 1, text), CDF_NO_SUCH_ATTR);
    CDF_close(id);
}

// A variable without record variance stores one record that every record number reads.
TEST(CdfWriter, RecordInvariantVariable) {
    CdfWriter w;
    int c = w.add_variable("const", CDF_REAL4, {2}, true);
    w.append_record(c, {1.5, -2.5});
    // image(&lay) also reports where the writer put each descriptor; vdr[0] is the one for the
    // first variable added.
    CdfWriter::Layout lay;
    std::vector<uint8_t> img = w.image(&lay);
    img[lay.vdr[0] + 47] &= uint8_t(~1u);  // clear record variance in the descriptor flags
    CdfId id = open_image(img);
    ASSERT_NE(id, nullptr);
    float x = 0;
    // With record variance cleared, records 1, 2 and 5000 all read the single stored record.
    // Record 0 is still refused.
    for (long r : {1L, 2L, 5000L}) {
        // Variable number 1 is used directly, since const is the only variable.
        ASSERT_EQ(CDF_get_var_value(id, 1, r, 2, x), CDF_OK) << r;
        EXPECT_EQ(x, -2.5f);
    }
    EXPECT_EQ(CDF_get_var_value(id, 1, 0, 1, x), CDF_NO_SUCH_RECORD);
    CDF_close(id);
}

TEST(CdfWriter, LongEntryIsCutAt100Characters) {
    CdfWriter w;
    std::string long_text(150, 'x');
    // The 'y' sits at index 99, the last kept character, so a cut at 99 would also fail the check.
    long_text[99] = 'y';
    w.add_global_text("TITLE", long_text);
    CdfId id = open_image(w.image());
    ASSERT_NE(id, nullptr);
    FText<100> text;
    // Attribute 1 is TITLE, the only attribute added.
    ASSERT_EQ(CDF_get_attr_gentry(id, 1, 1, text), CDF_OK);
    EXPECT_EQ(text.str(), long_text.substr(0, 100));
    CDF_close(id);
}

}  // namespace
}  // namespace zyr::cdf

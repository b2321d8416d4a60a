#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/blocks_run.h"
#include "common/fformat.h"
#include "common/textfile.h"
#include "inversion/invert.h"
#include "support/test_support.h"

namespace zyr {
namespace {

// n points from 100 to 400 kHz: spaced widely enough that every window's parabola exists
// through the last doubling.
void load_trace(int n) {
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    for (int i = 1; i <= n; ++i) {
        sf.FREQ_W(i) = 100.0f * std::pow(4.0f, float(i - 1) / float(n - 1)) + 0.0004f;  // digits beyond 0.001
        sf.RANGE_W(i) = 0.05f * float(i) * float(i) + 0.00017f;
    }
}

TEST(DataInterpolation, DoublesTheTraceUntilThirtyPoints) {
    struct Case { int start; int expected[4]; };
    const Case cases[] = {{4, {7, 13, 25, 49}}, {3, {5, 9, 17, 33}}, {29, {57, 0, 0, 0}}};
    for (const auto& c : cases) {
        load_trace(c.start);
        int32_t n = c.start;
        int step = 0;
        while (n < 30) {
            DATA_INTERPOLATION(n);
            EXPECT_EQ(n, c.expected[step]) << "start " << c.start << " doubling " << step;
            ++step;
        }
        // Zeros after the last point.
        EXPECT_EQ(START_FREQ_BLOCK.FREQ_W(n + 1), 0.0f);
        EXPECT_GT(START_FREQ_BLOCK.FREQ_W(n), 0.0f);
    }
}

TEST(DataInterpolation, KeepsOwnPointsAndRoundsMidpoints) {
    load_trace(4);
    float f[5], r[5];
    for (int i = 1; i <= 4; ++i) {
        f[i] = START_FREQ_BLOCK.FREQ_W(i);
        r[i] = START_FREQ_BLOCK.RANGE_W(i);
    }
    int32_t n = 4;
    DATA_INTERPOLATION(n);
    ASSERT_EQ(n, 7);
    const auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(sf.FREQ_W(2 * i - 1), f[i]);
        EXPECT_EQ(sf.RANGE_W(2 * i - 1), r[i]);
    }
    for (int i = 1; i <= 3; ++i) {
        const float fm = sf.FREQ_W(2 * i);
        EXPECT_NEAR(fm, std::sqrt(f[i] * f[i + 1]), 0.0006f);  // geometric mean, to 0.001
        EXPECT_EQ(fm, float(std::lround(fm * 1000.0f)) / 1000.0f);
        const float rm = sf.RANGE_W(2 * i);
        EXPECT_EQ(rm, float(std::lround(rm * 1000.0f)) / 1000.0f);
        EXPECT_GT(rm, r[i]);
        EXPECT_LT(rm, r[i + 1]);
    }
}

TEST(DataInterpolation, ParabolaInLogFrequencyIsReproduced) {
    // Ranges exactly on a parabola in ln f: every midpoint lies on it, to the rounding of its
    // range to 0.001, however narrow the windows. Narrow windows at high frequencies are where a
    // determinant of the ln f values themselves loses its digits.
    auto parab = [](double x) { return 0.3 * x * x - 2.0 * x + 4.0; };
    struct Case { const char* name; float f0, ratio; int n; };
    const Case cases[] = {
        {"wide windows", 50.0f, 1.4f, 5},
        {"one per cent apart at 500 kHz", 500.0f, 1.01f, 8},
        {"a tenth of a per cent apart at 800 kHz", 800.0f, 1.001f, 12},
    };
    auto& sf = START_FREQ_BLOCK;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
        double x[16];
        for (int i = 1; i <= c.n; ++i) {
            sf.FREQ_W(i) = c.f0 * std::pow(c.ratio, float(i - 1));
            x[i] = std::log(double(sf.FREQ_W(i)));
            sf.RANGE_W(i) = float(parab(x[i]));
        }
        int32_t n = c.n;
        DATA_INTERPOLATION(n);
        ASSERT_EQ(n, 2 * c.n - 1);
        for (int i = 1; i < c.n; ++i)
            EXPECT_NEAR(sf.RANGE_W(2 * i), parab((x[i] + x[i + 1]) / 2.0), 0.0005 + 2e-6) << "midpoint " << i;
    }
}

struct Point {
    float f, r;
};

struct Densified {
    int32_t n = 0;
    std::vector<float> f, r;  // all slots
    std::vector<std::string> log;
};

// One doubling of the given points, with the log lines it writes.
Densified densify(const std::vector<Point>& points) {
    static const std::string log = test::make_temp_dir("interp") + "/log";
    EXPECT_TRUE(run_log().open(log, TextFile::Mode::Replace));
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        sf.FREQ_W(int(i) + 1) = points[i].f;
        sf.RANGE_W(int(i) + 1) = points[i].r;
    }
    Densified d;
    d.n = int32_t(points.size());
    DATA_INTERPOLATION(d.n);
    run_log().close();
    for (int i = 1; i <= kMaxPoints; ++i) {
        d.f.push_back(sf.FREQ_W(i));
        d.r.push_back(sf.RANGE_W(i));
    }
    d.log = test::read_lines(log);
    return d;
}

std::string f12_4(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12.4f", double(v));
    return buf;
}

TEST(DataInterpolation, LeavesOutPointsNoParabolaPassesThrough) {
    std::vector<Point> base;
    for (int i = 0; i < 8; ++i) base.push_back({120.0f * std::pow(1.08f, float(i)), 0.4f + 0.1f * float(i)});
    const Point p3 = base[3];
    const float inf = INFINITY;
    struct Case {
        const char* name;
        size_t at;         // the added point goes into this slot of the base trace
        Point added;
        bool replaces_at;  // the added point stands in for the base point it pushed on
        std::string why;   // the log line after the frequency
    };
    const Case cases[] = {
        {"duplicate", 4, p3, false, "   TOO CLOSE TO" + f12_4(p3.f)},
        {"step after", 4, {p3.f + 1e-4f, p3.r + 1e-4f}, false, "   TOO CLOSE TO" + f12_4(p3.f)},
        {"step ahead", 3, {p3.f - 1e-4f, p3.r - 1e-4f}, true, "   TOO CLOSE TO" + f12_4(p3.f - 1e-4f)},
        {"back to the point before", 4, base[2], false, "   TOO CLOSE TO" + f12_4(base[2].f)},
        {"range not a number", 4, {p3.f + 3.0f, inf}, false, "   RANGE NOT A NUMBER"},
        {"frequency not positive", 4, {-5.0f, 0.5f}, false, "   FREQUENCY OUT OF RANGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> with = base;
        with.insert(with.begin() + long(c.at), c.added);
        std::vector<Point> without = base;
        if (c.replaces_at) without[c.at] = c.added;
        const Densified got = densify(with);
        const Densified want = densify(without);
        EXPECT_EQ(got.n, want.n);
        EXPECT_EQ(got.f, want.f);
        EXPECT_EQ(got.r, want.r);
        const Point left_out = c.replaces_at ? with[c.at + 1] : c.added;
        ASSERT_EQ(got.log.size(), 1u);
        EXPECT_EQ(got.log[0], "POINT LEFT OUT, FREQUENCY=" + f12_4(left_out.f) + c.why);
    }
}

TEST(DataInterpolation, NarrowWindowsKeepEveryMidpoint) {
    // Four points 10 % apart, doubled four times: the windows narrow to a fraction of a per cent
    // in f, and every midpoint still has its parabola. A rising convex trace stays rising.
    auto& sf = START_FREQ_BLOCK;
    std::vector<Point> points;
    for (int i = 0; i < 4; ++i) points.push_back({100.0f * std::pow(1.1f, float(i)), 0.05f * float((i + 1) * (i + 1))});
    for (int32_t expected : {7, 13, 25, 49}) {
        const Densified d = densify(points);
        EXPECT_EQ(d.n, expected);
        EXPECT_TRUE(d.log.empty()) << d.log.front();
        points.clear();
        for (int i = 0; i < d.n; ++i) points.push_back({d.f[size_t(i)], d.r[size_t(i)]});
    }
    for (int i = 2; i <= 49; ++i) {
        EXPECT_GT(sf.FREQ_W(i), sf.FREQ_W(i - 1)) << i;
        EXPECT_GT(sf.RANGE_W(i), sf.RANGE_W(i - 1)) << i;
    }
}

TEST(DataInterpolation, MidpointWithoutParabolaIsLeftOut) {
    // Ranges beyond what the rounding to 0.001 can hold give their midpoints no range: each is
    // left out and logged, and the trace's own points stay, in order.
    const Densified d = densify({{100.0f, 0.5f}, {110.0f, 1.0e9f}, {121.0f, 0.7f}, {133.0f, 0.8f}});
    EXPECT_EQ(d.n, 4);
    ASSERT_EQ(d.log.size(), 3u);
    for (const std::string& line : d.log)
        EXPECT_EQ(line.substr(38), "   NO PARABOLA THROUGH ITS NEIGHBOURS") << line;
    EXPECT_EQ(std::vector<float>(d.f.begin(), d.f.begin() + 4), (std::vector<float>{100.0f, 110.0f, 121.0f, 133.0f}));
}

TEST(DataInterpolation, PointsOneStepApartAreKeptAndEqualOnesLeftOut) {
    // Frequencies as a file gives them, on its 0.001 kHz step: neighbours one step apart are two
    // frequencies whatever their float rounding, and a repeated value is one. The ranges lie on
    // a line in ln f, so that no midpoint leaves its window.
    const auto on_line = [](float f) { return 0.5f + 0.3f * std::log(f / 100.0f); };
    struct Case { const char* first; const char* second; bool kept; };
    const Case cases[] = {
        {"  111.001", "  111.002", true},  {"  139.396", "  139.397", true}, {"  299.998", "  299.999", true},
        {"  111.001", "  111.001", false}, {" 1999.999", " 2000.000", true}, {"  150.0001", "  150.0003", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " /" + c.second);
        float f1 = 0.0f, f2 = 0.0f;
        ASSERT_EQ(read_fields(c.first, "(F10.4)", f1), 0);
        ASSERT_EQ(read_fields(c.second, "(F10.4)", f2), 0);
        const Densified d = densify({{f1 * 0.8f, on_line(f1 * 0.8f)}, {f1, on_line(f1)}, {f2, on_line(f2)},
                                     {f2 * 1.25f, on_line(f2 * 1.25f)}});
        EXPECT_EQ(d.n, c.kept ? 7 : 5);
        EXPECT_EQ(d.log.size(), c.kept ? 0u : 1u);
    }
    // Pairs one step apart across 111 to 300 kHz, every 37th.
    int lost = 0;
    for (int k = 111000; k < 300000; k += 37) {
        const float f1 = float(k) / 1000.0f, f2 = float(k + 1) / 1000.0f;
        const Densified d =
            densify({{100.0f, on_line(100.0f)}, {f1, on_line(f1)}, {f2, on_line(f2)}, {400.0f, on_line(400.0f)}});
        lost += d.n != 7;
    }
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace zyr

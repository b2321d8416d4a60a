#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/blocks_run.h"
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
    // Ranges that are exactly a parabola in ln f: every midpoint lies on it, to the rounding
    // of the single-precision determinants (their terms are far larger than their sum).
    auto& sf = START_FREQ_BLOCK;
    for (int i = 1; i <= kMaxPoints; ++i) sf.FREQ_W(i) = sf.RANGE_W(i) = 0.0f;
    auto parab = [](float f) { const float x = std::log(f); return 0.3f * x * x - 2.0f * x + 4.0f; };
    for (int i = 1; i <= 5; ++i) {
        sf.FREQ_W(i) = 50.0f * float(i);
        sf.RANGE_W(i) = parab(sf.FREQ_W(i));
    }
    int32_t n = 5;
    DATA_INTERPOLATION(n);
    ASSERT_EQ(n, 9);
    for (int i = 2; i <= 8; i += 2) EXPECT_NEAR(sf.RANGE_W(i), parab(sf.FREQ_W(i)), 0.005f);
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

TEST(DataInterpolation, MidpointWithoutParabolaIsLeftOut) {
    // Four points 10 % apart: by the fourth doubling the windows are so narrow that some
    // determinants round to zero in single precision. Those midpoints get no range; each is
    // left out and logged, and the rest of the trace stays finite and in order.
    auto& sf = START_FREQ_BLOCK;
    std::vector<Point> points;
    for (int i = 0; i < 4; ++i) points.push_back({100.0f * std::pow(1.1f, float(i)), 0.05f * float((i + 1) * (i + 1))});
    for (int32_t expected : {7, 13, 25}) {
        const Densified d = densify(points);
        EXPECT_EQ(d.n, expected);
        points.clear();
        for (int i = 0; i < d.n; ++i) points.push_back({d.f[size_t(i)], d.r[size_t(i)]});
    }
    const Densified d = densify(points);
    ASSERT_FALSE(d.log.empty());
    EXPECT_EQ(d.n, 49 - int32_t(d.log.size()));
    for (const std::string& line : d.log)
        EXPECT_EQ(line.substr(38), "   NO PARABOLA THROUGH ITS NEIGHBOURS") << line;
    for (int i = 1; i <= d.n; ++i) EXPECT_TRUE(std::isfinite(sf.RANGE_W(i))) << i;
    for (int i = 2; i <= d.n; ++i) EXPECT_GT(sf.FREQ_W(i), sf.FREQ_W(i - 1)) << i;
}

}  // namespace
}  // namespace zyr

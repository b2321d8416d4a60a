// Whole runs of the program on simulated soundings: the forward model writes what a perfect
// sounder measures for a known density profile in the image-dipole field, the program inverts
// it, and the profile rows it writes are compared with the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/geospace_fixtures.h"
#include "forward/forward_model.h"
#include "support/test_support.h"

namespace zyr::sim {
namespace {

// The plasma frequency squared of a monotonic profile is reached at this distance.
double distance_of(const std::function<double(double)>& fn2, double target, double lo, double hi) {
    for (int i = 0; i < 200 && hi - lo > 1e-13; ++i) {
        const double mid = 0.5 * (lo + hi);
        (fn2(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

std::string fixed(double v, const char* fmt = "%10.6f") {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Geospace data folder for the observation date: the field model needs none of its
// parameters, but the run reads them all the same.
std::string geospace_dir(const std::string& dir, const Observation& obs) {
    const std::string g = dir + "/geospace";
    EXPECT_TRUE(test::make_geospace_day(g, obs.year, obs.month, obs.day, 64, false));
    return g;
}

struct RunOutput {
    int status = -1;
    std::vector<std::string> out, log;
};

RunOutput run_sounding(const std::string& tag, const Observation& obs, const std::string& file_text) {
    const std::string dir = test::make_temp_dir(tag);
    test::write_file(dir + "/SIM.RSI", file_text);
    RunOutput r;
    r.status = test::run_program(dir, {"SIM.RSI", "Mead", "5", "1", "0", "0", "10", geospace_dir(dir, obs)}).status;
    r.out = test::read_lines(dir + "/SIM.RSI.OUT");
    r.log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    return r;
}

// Largest errors of a list of profile rows against the truth along one direction: plasma
// frequency at each row's distance (relative), and distance of each row's frequency, sought
// between from and length where the truth rises monotonically.
struct Errors {
    double fn = 0.0, r = 0.0;
    int rows = 0;
};
Errors compare(const std::vector<Row>& rows, const std::function<double(double)>& fn2, double from,
               double length) {
    Errors e;
    for (const Row& row : rows) {
        const double truth_fn = std::sqrt(fn2(row.r));
        e.fn = std::max(e.fn, std::fabs(row.fn / truth_fn - 1.0));
        e.r = std::max(e.r, std::fabs(row.r - distance_of(fn2, row.fn * row.fn, from, length)));
        ++e.rows;
    }
    return e;
}

// The (frequency, range) pairs of the first "POINTS USED FOR INVERSION" block's X points.
std::vector<std::pair<double, double>> points_used(const std::vector<std::string>& log) {
    std::vector<std::pair<double, double>> pairs;
    auto i = std::find(log.begin(), log.end(), "POINTS USED FOR INVERSION:");
    while (i != log.end() && i->rfind("  FXSTART=", 0) != 0) ++i;
    for (++i; i < log.end() && i->rfind("(", 0) == 0; ++i)
        for (size_t at = 0; at + 17 <= i->size(); at += 17)
            pairs.emplace_back(std::atof(i->substr(at + 1, 8).c_str()), std::atof(i->substr(at + 9, 7).c_str()));
    return pairs;
}

enum class Shape { exponential, power_law, diffusive };

struct SingleTraceCase {
    const char* name;
    double mlat;        // the satellite's magnetic latitude, degrees, on the L = 4 shell
    Shape shape;
    double fn0;         // plasma frequency at the satellite, kHz
    double param;       // exponential: fN scale length (RE); diffusive: k
    double ratio;       // plasma frequency at the profile end over that at the satellite
    double fce_factor;  // measured over model gyrofrequency; 0: no "FCE ACTUAL" line
    double noise;       // range noise amplitude, RE
    double tol_fn, tol_r;
    int points = 40;    // echoes of the trace; fewer than 30 are densified before the fit
};

void PrintTo(const SingleTraceCase& c, std::ostream* os) { *os << c.name; }

class SingleTrace : public ::testing::TestWithParam<SingleTraceCase> {};

TEST_P(SingleTrace, RecoversTheProfile) {
    const SingleTraceCase& c = GetParam();
    Observation obs;
    obs.mlat_deg = c.mlat;
    const double lat = c.mlat * M_PI / 180.0;
    obs.r = 4.0 * std::cos(lat) * std::cos(lat);
    const Satellite sat = place_satellite(obs);
    ASSERT_EQ(sat.north, c.mlat > 0);
    const ImageDipoleField field{sat.psi, true};
    // Trace 1 runs toward the foot of the line in the satellite's own hemisphere.
    const FieldLine line(field, sat.gsm, sat.north ? +1 : -1);

    std::string fce_text;
    double scale = 1.0;
    if (c.fce_factor > 0.0) {
        fce_text = fixed(c.fce_factor * sat.fce_model);
        scale = std::atof(fce_text.c_str()) / sat.fce_model;
    }
    std::function<double(double)> fn2;
    switch (c.shape) {
        case Shape::exponential: fn2 = exponential_profile(c.fn0, c.param); break;
        case Shape::power_law: fn2 = power_law_profile(c.fn0, line); break;
        case Shape::diffusive: fn2 = diffusive_profile(c.fn0, c.param, line); break;
    }
    const Medium m{fn2, [&](double s) { return 0.028 * line.strength(s) * scale; }, line.length(), {}};
    const double s_end = distance_of(fn2, c.ratio * c.ratio * c.fn0 * c.fn0, 0.0, line.length());
    ASSERT_LT(s_end, line.length() - 0.05);
    const double fx_sat = x_cutoff(fn2(0.0), m.fh(0.0));
    const std::vector<double> f = echo_frequencies(fx_sat, x_cutoff(fn2(s_end), m.fh(s_end)), c.points);
    const Trace t = simulate_trace(m, f, c.noise);

    const RunOutput run = run_sounding(c.name, obs, trace_file(sat, {t}, c.fce_factor > 0.0 ? std::atof(fce_text.c_str()) : -1.0));
    EXPECT_EQ(run.status, 0);
    if (c.points < 30) {
        // The densified trace follows the true virtual ranges. Below the second echo the first
        // parabola cannot follow the range's onset at the cut-off: the method's own limit.
        const std::vector<std::pair<double, double>> used = points_used(run.log);
        ASSERT_GE(used.size(), size_t(2 * c.points - 1));
        double worst = 0.0;
        for (const auto& [fq, r] : used)
            if (fq > t.f[1]) worst = std::max(worst, std::fabs(r - virtual_range(m, fq)));
        std::printf("%-28s densified %3zu points, max |dR| %.5f RE above the second echo\n", c.name, used.size(),
                    worst);
        EXPECT_LT(worst, 0.01);
    }
    const std::vector<Row> rows = profile_rows(run.out, 1);
    ASSERT_GT(rows.size(), 20u);
    EXPECT_EQ(rows.front().r, 0.0);
    EXPECT_NEAR(rows.back().r, s_end, c.tol_r);
    const Errors e = compare(rows, fn2, 0.0, line.length());
    std::printf("%-28s rows %3d  end %.4f RE  max |dfN/fN| %.5f  max |dR| %.5f RE\n", c.name, e.rows, s_end,
                e.fn, e.r);
    EXPECT_LT(e.fn, c.tol_fn);
    EXPECT_LT(e.r, c.tol_r);
}

const SingleTraceCase kSingleTraceCases[] = {
    {"north_exponential", 20.0, Shape::exponential, 100.0, 1.0, 3.0, 0.0, 0.0, 0.01, 0.01},
    {"south_power_law", -30.0, Shape::power_law, 300.0, 0.0, 2.5, 0.0, 0.0, 0.01, 0.01},
    {"north_diffusive", 35.0, Shape::diffusive, 250.0, 12.0, 4.0, 0.0, 0.0, 0.01, 0.01},
    {"south_exponential_fce", -18.0, Shape::exponential, 90.0, 0.9, 4.0, 1.05, 0.0, 0.01, 0.01},
    {"north_diffusive_noise", 30.0, Shape::diffusive, 250.0, 12.0, 3.0, 0.0, 0.0005, 0.01, 0.01},
    {"north_wide_ratio", 20.0, Shape::exponential, 60.0, 0.9, 10.0, 0.0, 0.0, 0.03, 0.03},
    // Short traces, densified before the fit.
    {"short_exponential_25", 20.0, Shape::exponential, 100.0, 1.0, 3.0, 0.0, 0.0, 0.01, 0.01, 25},
    {"short_exponential_11", 20.0, Shape::exponential, 110.0, 1.0, 4.0, 0.0, 0.0, 0.01, 0.01, 11},
    {"short_diffusive_15", 35.0, Shape::diffusive, 250.0, 12.0, 4.0, 0.0, 0.0, 0.01, 0.01, 15},
    {"short_power_law_8", -30.0, Shape::power_law, 200.0, 0.0, 2.0, 0.0, 0.0, 0.01, 0.01, 8},
    {"short_power_law_29", -30.0, Shape::power_law, 300.0, 0.0, 2.5, 0.0, 0.0, 0.01, 0.01, 29},
};

INSTANTIATE_TEST_SUITE_P(Simulated, SingleTrace, ::testing::ValuesIn(kSingleTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A short trace is densified before the fit. A point at its neighbour's frequency, or a
// rounding step from it, is left out with a log line naming it, so the profile is that of the
// trace without it. Before, the parabolas through such a pair had no determinant, and the
// midpoints around it came out as zero ranges that the next doubling bent its neighbours to.
TEST(SimulatedTrace, PointAtItsNeighboursFrequencyIsLeftOut) {
    Observation obs;
    obs.mlat_deg = 20.0;
    obs.r = 4.0 * std::pow(std::cos(20.0 * M_PI / 180.0), 2);
    const Satellite sat = place_satellite(obs);
    const ImageDipoleField field{sat.psi, true};
    const FieldLine line(field, sat.gsm, +1);
    const Medium m{exponential_profile(100.0, 1.0), [&](double s) { return 0.028 * line.strength(s); },
                   line.length(), {}};
    const double s_end = std::log(3.0);
    // 11 points: doubled twice, to 41.
    const Trace t = simulate_trace(
        m, echo_frequencies(x_cutoff(m.fn2(0.0), m.fh(0.0)), x_cutoff(m.fn2(s_end), m.fh(s_end)), 11));
    auto inversions = [](const std::vector<std::string>& out) {
        auto i = std::find_if(out.begin(), out.end(),
                              [](const std::string& l) { return l.rfind("* INVERSIONS START", 0) == 0; });
        return std::vector<std::string>(i, out.end());
    };
    const RunOutput plain = run_sounding("plain", obs, trace_file(sat, {t}));
    ASSERT_EQ(plain.status, 0);
    const std::vector<Row> plain_rows = profile_rows(plain.out, 1);
    ASSERT_GT(plain_rows.size(), 20u);
    ASSERT_GT(inversions(plain.out).size(), plain_rows.size());
    const double plain_error = compare(plain_rows, m.fn2, 0.0, line.length()).fn;
    auto left_out_lines = [](const std::vector<std::string>& log) {
        std::vector<std::string> lines;
        for (const std::string& l : log)
            if (l.rfind("POINT LEFT OUT", 0) == 0) lines.push_back(l);
        return lines;
    };
    EXPECT_TRUE(left_out_lines(plain.log).empty());

    constexpr size_t k = 5;  // the point repeated, mid-trace
    struct Case {
        const char* name;
        double offset;  // of the added point from point k, kHz
        bool ahead;     // added ahead of point k, which is then the one left out
    };
    const Case cases[] = {{"duplicate", 0.0, false}, {"step_after", 1e-4, false}, {"step_ahead", -1e-4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", t.f[k] + c.offset);
        const double f_added = std::strtof(buf, nullptr);
        const double r_added = c.offset == 0.0 ? t.range[k] : virtual_range(m, f_added);
        Trace tv = t;
        tv.f.insert(tv.f.begin() + long(k) + (c.ahead ? 0 : 1), f_added);
        tv.range.insert(tv.range.begin() + long(k) + (c.ahead ? 0 : 1), r_added);
        const RunOutput run = run_sounding(c.name, obs, trace_file(sat, {tv}));
        EXPECT_EQ(run.status, 0);

        const std::vector<std::string> lines = left_out_lines(run.log);
        ASSERT_EQ(lines.size(), 1u);
        const double f_left_out = c.ahead ? t.f[k] : f_added;
        EXPECT_NE(lines[0].find(fixed(f_left_out, "%12.4f") + "   TOO CLOSE TO"), std::string::npos) << lines[0];

        const std::vector<Row> rows = profile_rows(run.out, 1);
        ASSERT_EQ(rows.size(), plain_rows.size());
        if (!c.ahead) {
            // The very trace of the plain run: the same profile block and log, to the last digit.
            EXPECT_EQ(inversions(run.out), inversions(plain.out));
            std::vector<std::string> log = run.log;
            log.erase(std::find(log.begin(), log.end(), lines[0]));
            EXPECT_EQ(log, plain.log);
        } else {
            // The added point stands in for point k, 1e-4 kHz from it on the true ranges: the
            // densified trace hardly moves, and the profile stays as close to the truth as the
            // plain one.
            EXPECT_LT(compare(rows, m.fn2, 0.0, line.length()).fn, plain_error + 1e-5);
        }
    }
}

// A value of a labelled (A,2F12.6) log line: the first or second number after the label.
double log_value(const std::vector<std::string>& log, const std::string& label, int which) {
    double v = NAN;
    for (const std::string& l : log)
        if (l.compare(0, label.size(), label) == 0 && l.size() >= label.size() + 12 * which)
            v = std::atof(l.substr(label.size() + 12 * (which - 1), 12).c_str());
    return v;  // the last such line: the final pass
}

double mean_range_in_band(const Trace& t, double lo, double hi) {
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < t.f.size(); ++i)
        if (t.f[i] >= lo && t.f[i] <= hi) sum += t.range[i], ++n;
    return sum / n;
}

// A northern satellite near the magnetic equator; trace 2 crosses the equator through a valley
// shaped as the program models it: density rising as the square of the distance from its bottom
// at the weakest field, meeting the first trace's profile at the satellite and the second
// trace's profile at the far edge with equal slopes.
Observation valley_observation() {
    Observation obs;
    obs.mlat_deg = 12.0;
    obs.r = 4.0 * std::pow(std::cos(12.0 * M_PI / 180.0), 2);
    return obs;
}

struct ValleySounding {
    const Observation obs = valley_observation();
    const Satellite sat = place_satellite(obs);
    const ImageDipoleField field{sat.psi, true};
    const FieldLine near_line{field, sat.gsm, +1}, far_line{field, sat.gsm, -1};
    const double fn0 = 100.0, h1 = 1.6, ratio = 3.0;
    Medium m1, m2;
    Valley v;
    Trace t1, t2;

    ValleySounding() {
        auto fh1 = [this](double s) { return 0.028 * near_line.strength(s); };
        auto fh2 = [this](double s) { return 0.028 * far_line.strength(s); };
        m1 = Medium{exponential_profile(fn0, h1), fh1, near_line.length(), {}};
        const double fx_sat = x_cutoff(fn0 * fn0, fh1(0.0));
        v.s0 = far_line.weakest_field_distance();
        v.hw2 = 0.6;
        v.fvs1_2 = fn0 * fn0;
        v.fvm2 = v.fvs1_2 - 0.5 * v.s0 * (2.0 * fn0 * fn0 / h1);  // the first profile's slope at the satellite
        v.fvs2_2 = fx_sat * (fx_sat - fh2(v.width()));            // the satellite's X cut-off again
        const Valley valley = v;
        m2 = Medium{[valley](double s) { return valley.fn2(s); }, fh2, far_line.length(), {v.s0, v.width()}};
        const double s_end1 = h1 * std::log(ratio);
        const double s_end2 = distance_of(m2.fn2, ratio * ratio * v.fvs2_2, v.width(), far_line.length());
        t1 = simulate_trace(m1, echo_frequencies(fx_sat, x_cutoff(m1.fn2(s_end1), fh1(s_end1)), 40));
        t2 = simulate_trace(m2, echo_frequencies(fx_sat, x_cutoff(m2.fn2(s_end2), fh2(s_end2)), 40));
    }
};

TEST(SimulatedValley, TwoTracesAcrossTheEquator) {
    const ValleySounding vs;
    ASSERT_TRUE(vs.sat.north);
    const Observation& obs = vs.obs;
    const Satellite& sat = vs.sat;
    const FieldLine& near_line = vs.near_line;
    const FieldLine& far_line = vs.far_line;
    const Medium& m1 = vs.m1;
    const Medium& m2 = vs.m2;
    const Valley& v = vs.v;
    const Trace& t1 = vs.t1;
    const Trace& t2 = vs.t2;
    // The reader takes the trace of smaller mean range over the common band as trace 1.
    const double lo = t1.f.front(), hi = std::min(t1.f.back(), t2.f.back());
    ASSERT_LT(mean_range_in_band(t1, lo, hi), mean_range_in_band(t2, lo, hi));

    const RunOutput run = run_sounding("valley", obs, trace_file(sat, {t1, t2}));
    EXPECT_EQ(run.status, 0);
    const double width = log_value(run.log, "   WIDTH,DEPTH=", 1);
    const double hw2 = log_value(run.log, "       W2,FVS2=", 1);
    const double hw1 = log_value(run.log, "       W1,FVS1=", 1);
    std::printf("valley: W1 %.4f (truth %.4f)  W2 %.4f (truth %.4f)  FVM %.3f (truth %.3f)\n", hw1, v.s0, hw2,
                v.hw2, log_value(run.log, "   WIDTH,DEPTH=", 2), std::sqrt(v.fvm2));
    // The 16-point sum over the valley's integrand, singular at the bottom, comes out a few per
    // cent short; the search makes up the path with a wider far half, and the profile beyond it
    // inherits that shift.
    EXPECT_NEAR(hw1, v.s0, 0.01);
    EXPECT_NEAR(hw2, v.hw2, 0.05);

    const Errors e1 = compare(profile_rows(run.out, 1), m1.fn2, 0.0, near_line.length());
    std::vector<Row> valley_rows, far_rows;
    for (const Row& r : profile_rows(run.out, 2)) (r.r < width - 1e-4 ? valley_rows : far_rows).push_back(r);
    ASSERT_GT(valley_rows.size(), 5u);
    ASSERT_GT(far_rows.size(), 20u);
    double valley_fn = 0.0;
    for (const Row& r : valley_rows) valley_fn = std::max(valley_fn, std::fabs(r.fn / std::sqrt(m2.fn2(r.r)) - 1.0));
    const Errors e2 = compare(far_rows, m2.fn2, v.width(), far_line.length());
    std::printf("valley: trace 1 |dfN/fN| %.5f |dR| %.5f; valley rows |dfN/fN| %.5f; far rows |dfN/fN| %.5f |dR| %.5f\n",
                e1.fn, e1.r, valley_fn, e2.fn, e2.r);
    EXPECT_LT(e1.fn, 0.01);
    EXPECT_LT(e1.r, 0.01);
    EXPECT_LT(valley_fn, 0.035);
    EXPECT_LT(e2.fn, 0.06);
}

// Writes examples/EXAMPLE.RSI: the two-trace sounding across the equator of the valley case,
// at the date of the example's geospace data. Run on purpose only:
//   test_forward --gtest_also_run_disabled_tests --gtest_filter='*WriteExampleSounding'
TEST(SimulatedValley, DISABLED_WriteExampleSounding) {
    const ValleySounding vs;
    test::write_file(std::string(ZYR_SOURCE_DIR) + "/examples/EXAMPLE.RSI", trace_file(vs.sat, {vs.t1, vs.t2}));
}

}  // namespace
}  // namespace zyr::sim

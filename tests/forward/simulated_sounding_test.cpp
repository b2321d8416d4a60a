// Whole runs of the program on simulated soundings: the forward model writes what a perfect
// sounder measures for a known density profile in the image-dipole field, the program inverts
// it, and the profile rows it writes are compared with the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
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
    const std::vector<double> f = echo_frequencies(fx_sat, x_cutoff(fn2(s_end), m.fh(s_end)), 40);
    const Trace t = simulate_trace(m, f, c.noise);

    const RunOutput run = run_sounding(c.name, obs, trace_file(sat, {t}, c.fce_factor > 0.0 ? std::atof(fce_text.c_str()) : -1.0));
    EXPECT_EQ(run.status, 0);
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
};

INSTANTIATE_TEST_SUITE_P(Simulated, SingleTrace, ::testing::ValuesIn(kSingleTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zyr::sim

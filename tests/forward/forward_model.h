// An independent forward model of a ducted X-mode sounding: what a perfect sounder on a
// satellite measures for a known electron-density profile along the field line through it.
// It shares nothing with the program's inversion: its own image-dipole field in closed form,
// field lines by an adaptive Runge-Kutta 8(9) integrator, reflection points by a bracketing
// root finder and virtual ranges by adaptive Gauss-Kronrod quadrature, all in double precision.
// Only the satellite's coordinates come from the program's own per-date set-up, so that the
// simulated satellite stands exactly where the program will put it.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zyr::sim {

using P3 = std::array<double, 3>;

// Field of the tilted Earth dipole and the two sunward image dipoles (nT, GSM), for the dipole
// tilt psi (rad). Without images it is the Earth's dipole alone.
struct ImageDipoleField {
    double psi = 0.0;
    bool images = true;
    P3 field(const P3& x) const;
};
// GSM X positions of the first and second image dipole (Earth radii).
double first_image_distance();
double second_image_distance();

// A field line traced from a start point along +B (sense +1) or -B (sense -1) down to the
// Earth's surface (r = 1), parametrised by the arc length s from the start (Earth radii).
class FieldLine {
public:
    FieldLine(const ImageDipoleField& field, const P3& start, int sense, double max_length = 40.0);
    ~FieldLine();
    FieldLine(const FieldLine&) = delete;
    FieldLine& operator=(const FieldLine&) = delete;
    // GSM position at arc length s, 0 <= s <= length().
    P3 position(double s) const;
    // Field strength (nT) at arc length s.
    double strength(double s) const;
    // Arc length to the Earth's surface (or max_length when the line does not come back).
    double length() const { return length_; }
    // Arc length of the weakest field along the line (the bottom of its field-strength well).
    double weakest_field_distance() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double length_ = 0.0;
};

// The plasma along one direction of the line: plasma frequency squared and gyrofrequency
// (kHz², kHz) as functions of the arc length s from the satellite, and the distances where
// the profile's derivatives jump (the integration is split there).
struct Medium {
    std::function<double(double)> fn2;
    std::function<double(double)> fh;
    double length = 0.0;
    std::vector<double> knots;
};

// X cut-off (kHz) for a plasma frequency squared and a gyrofrequency.
double x_cutoff(double fn2, double fh);
// Group refractive index d(n f)/df of the extraordinary wave travelling along the field,
// with n² = 1 - X/(1 - Y); infinite at and beyond its reflection.
double ducted_x_group_index(double f, double fn2, double fh);
// First distance where the X cut-off reaches f; a negative value when it never does.
double reflection_distance(const Medium& m, double f);
// Group path from the satellite to the reflection of f (Earth radii); its estimated absolute
// error in *abserr when given. Zero when the wave cannot leave the satellite.
double virtual_range(const Medium& m, double f, double* abserr = nullptr);

// Truth profiles along a line, as fN² (kHz²) of the arc length. fn0 is the plasma frequency at
// the satellite (s = 0).
// Exponential: fN = fn0·exp(s/h).
std::function<double(double)> exponential_profile(double fn0, double h);
// Density as r^-3 of the geocentric distance r.
std::function<double(double)> power_law_profile(double fn0, const FieldLine& line);
// Diffusive-equilibrium-like: density ∝ exp(k·(1/r - 1/r0)), r0 the satellite's distance.
std::function<double(double)> diffusive_profile(double fn0, double k, const FieldLine& line);

// Plasma frequency squared along the far direction of a two-trace sounding: a valley whose
// density rises as the square of the distance from its bottom at s0 to fvs1² at the satellite
// and fvs2² at s0 + hw2, then an exponential density with the edge's slope.
struct Valley {
    double s0 = 0, hw2 = 0, fvm2 = 0, fvs1_2 = 0, fvs2_2 = 0;
    double fn2(double s) const;
    double width() const { return s0 + hw2; }
};

// The observation: time, and the satellite's position given in SM (Earth radii, degrees).
struct Observation {
    int year = 2005, month = 3, day = 15, hour = 12, minute = 34, second = 56;
    double r = 3.6, mlat_deg = 20.0, mlon_deg = 30.0;
};

// The satellite as the program will hold it after reading the file written from it.
struct Satellite {
    Observation obs;
    int day_of_year = 0;
    double psi = 0.0;            // dipole tilt of the observation time (rad)
    P3 gsm{};                    // position, GSM (Earth radii)
    bool north = true;           // its magnetic latitude is not negative
    double fce_model = 0.0;      // 0.028·|B| at the satellite (kHz)
    std::vector<std::string> header;  // the 23 header records of the trace file
};
Satellite place_satellite(const Observation& obs);

struct Trace {
    std::vector<double> f;      // kHz, as written
    std::vector<double> range;  // Earth radii, as written
};

// Echo frequencies of a trace: the first a little above the satellite's X cut-off fx_sat (so
// that its 0.995 power is the cut-off), the last flast, n in geometric progression. Each value
// is the one the file carries (4 decimals, then single precision as the program reads it).
std::vector<double> echo_frequencies(double fx_sat, double flast, int n);
// Trace of virtual ranges for the frequencies; noise adds a deterministic pseudo-random error
// uniform in [-noise, +noise] (Earth radii).
Trace simulate_trace(const Medium& m, const std::vector<double>& f, double noise = 0.0,
                     unsigned seed = 1);

// Whole trace file: comment, header, one or two traces, "FCE ACTUAL" line when fce_actual > 0.
std::string trace_file(const Satellite& sat, const std::vector<Trace>& traces,
                       double fce_actual = -1.0);

// Profile rows of trace n (1 or 2) from an output file: (R, fN) pairs.
struct Row {
    double r, fn;
};
std::vector<Row> profile_rows(const std::vector<std::string>& out_lines, int n);

}  // namespace zyr::sim

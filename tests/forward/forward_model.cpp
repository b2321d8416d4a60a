// The forward model: field, field lines, truth profiles, reflection points and virtual ranges.
#include "forward/forward_model.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_min.h>
#include <gsl/gsl_odeiv2.h>
#include <gsl/gsl_roots.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zyr::sim {

namespace {

// Computes a magnetic field from an Earth dipole plus two optional image dipoles and traces field
// lines through it with an adaptive ODE integrator. It then uses those lines and plasma-frequency
// profiles to find where a wave of a given frequency reflects and how long its group path is.
// FieldLine stores a state every kStoredStep of arc length, and each later position query restarts
// integration from the nearest stored state. reflection_distance scans for the point where the
// cut-off reaches f and refines it with Brent's root finder. virtual_range integrates the group
// index up to that point, and simulate_trace repeats this over a frequency list and adds seeded
// uniform noise.
constexpr double kEarthMoment = 31100.0;  // nT·RE³
constexpr double kStoredStep = 0.01;      // arc length between stored states of a line (RE)
constexpr double kScanStep = 0.005;       // grid on which reflections are bracketed (RE)

// Field of a point dipole of moment m (nT·RE³) at displacement d from it.
void add_dipole(const P3& m, const P3& d, double scale, P3& b) {
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double r = std::sqrt(r2);
    const double md = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
    const double r5 = r2 * r2 * r;
    // Adds scale·(3(m·d)d − m r²)/r⁵ to each component, so a zero scale removes the dipole's
    // contribution entirely.
    for (int i = 0; i < 3; ++i) b[i] += scale * (3.0 * md * d[i] - m[i] * r2) / r5;
}

// Turns any non-success GSL status into an exception; this only takes effect because the
// constructor switches off GSL's aborting error handler.
void check(int status, const char* what) {
    if (status != GSL_SUCCESS) throw std::runtime_error(std::string(what) + ": " + gsl_strerror(status));
}

}  // namespace

// The image positions follow from the image strengths with a single-precision cube-root
// exponent and a single-precision 11.3, as the model defines them.
double first_image_distance() { return (std::pow(80.0, double(1.0f / 3.0f)) + 1.0) * 10.0; }
double second_image_distance() { return (std::pow(25.0, double(1.0f / 3.0f)) + 1.0) * double(11.3f); }

P3 ImageDipoleField::field(const P3& x) const {
    // The image weights follow the tilt: at psi = 0 the first image has full weight and the second
    // none, and at psi = π/2 the reverse holds.
    const double c = std::cos(psi), s = std::sin(psi);
    P3 b{0, 0, 0};
    // The Earth's moment points to -Z of SM, which is (sin psi, 0, cos psi) in GSM.
    add_dipole({-kEarthMoment * s, 0.0, -kEarthMoment * c}, x, 1.0, b);
    if (images) {
        add_dipole({0.0, 0.0, -80.0 * kEarthMoment}, {x[0] - first_image_distance(), x[1], x[2]}, c, b);
        add_dipole({25.0 * kEarthMoment, 0.0, 0.0}, {x[0] - second_image_distance(), x[1], x[2]}, s, b);
    }
    return b;
}

// The GSL system's params point back at this Impl, so the Impl must stay at one address; holding
// it through unique_ptr keeps that true.
struct FieldLine::Impl {
    ImageDipoleField field;
    int sense = 1;
    gsl_odeiv2_system sys{};
    gsl_odeiv2_driver* drv = nullptr;
    std::vector<P3> stored;  // state at s = k·kStoredStep

    // The derivative is sense·B/|B|, a unit tangent, so the independent variable is arc length in
    // RE and sense chooses the direction along the field.
    static int rhs(double, const double y[], double dyds[], void* p) {
        const Impl* self = static_cast<const Impl*>(p);
        const P3 b = self->field.field({y[0], y[1], y[2]});
        const double n = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        for (int i = 0; i < 3; ++i) dyds[i] = self->sense * b[i] / n;
        return GSL_SUCCESS;
    }
    // Resetting the driver before each call keeps step-size state from one query from leaking into
    // the next; the first step is at most 1e-3 or the whole interval.
    P3 advance(P3 y, double s0, double s1) {
        if (s1 == s0) return y;
        gsl_odeiv2_driver_reset(drv);
        gsl_odeiv2_driver_reset_hstart(drv, std::min(1e-3, s1 - s0));
        double t = s0;
        check(gsl_odeiv2_driver_apply(drv, &t, s1, y.data()), "field-line integration");
        return y;
    }
};

FieldLine::FieldLine(const ImageDipoleField& field, const P3& start, int sense, double max_length)
    : impl_(std::make_unique<Impl>()) {
    gsl_set_error_handler_off();
    Impl& m = *impl_;
    m.field = field;
    m.sense = sense >= 0 ? 1 : -1;
    m.sys = {&Impl::rhs, nullptr, 3, &m};
    // rk8pd with an initial step of 1e-3 and absolute and relative tolerances of 1e-13.
    m.drv = gsl_odeiv2_driver_alloc_y_new(&m.sys, gsl_odeiv2_step_rk8pd, 1e-3, 1e-13, 1e-13);
    m.stored.push_back(start);
    auto r_of = [](const P3& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); };
    length_ = max_length;
    // Each pass adds one state; with max_length 1.0 the loop stops after 101 states covering s = 0
    // … 1.0, and length_ stays max_length unless the surface is hit.
    while (double(m.stored.size()) * kStoredStep <= max_length) {
        const double s0 = double(m.stored.size() - 1) * kStoredStep;
        const P3 next = m.advance(m.stored.back(), s0, s0 + kStoredStep);
        // Each bisection probe re-integrates from the last stored state; lo always stays above r =
        // 1, so length_ is the last arc length outside the surface.
        if (r_of(next) <= 1.0) {
            // The surface lies in this step: bisect to well below a micro-radius.
            double lo = s0, hi = s0 + kStoredStep;
            while (hi - lo > 1e-12) {
                const double mid = 0.5 * (lo + hi);
                (r_of(m.advance(m.stored.back(), s0, mid)) > 1.0 ? lo : hi) = mid;
            }
            length_ = lo;
            return;
        }
        m.stored.push_back(next);
    }
}

FieldLine::~FieldLine() {
    if (impl_ && impl_->drv) gsl_odeiv2_driver_free(impl_->drv);
}

// k is the stored index at or below s and is clamped to the last one, so s = 0.237 integrates from
// 0.23, and s past the stored range integrates forward from the last state.
P3 FieldLine::position(double s) const {
    if (s < 0.0) s = 0.0;
    size_t k = size_t(s / kStoredStep);
    if (k >= impl_->stored.size()) k = impl_->stored.size() - 1;
    return impl_->advance(impl_->stored[k], double(k) * kStoredStep, s);
}

double FieldLine::strength(double s) const {
    const P3 b = impl_->field.field(position(s));
    return std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
}

double FieldLine::weakest_field_distance() const {
    // Coarse scan over the stored states, then Brent's minimiser around the least one.
    size_t best = 0;
    double bmin = strength(0.0);
    for (size_t k = 1; k < impl_->stored.size(); ++k) {
        const double b = strength(double(k) * kStoredStep);
        if (b < bmin) bmin = b, best = k;
    }
    // A minimum at either end of the stored states has no two-sided bracket, so that grid point is
    // returned unrefined.
    if (best == 0 || best + 1 >= impl_->stored.size()) return double(best) * kStoredStep;
    gsl_function fn;
    fn.function = [](double s, void* p) { return static_cast<const FieldLine*>(p)->strength(s); };
    fn.params = const_cast<FieldLine*>(this);
    gsl_min_fminimizer* mz = gsl_min_fminimizer_alloc(gsl_min_fminimizer_brent);
    double x = double(best) * kStoredStep;
    // Brent's method runs on [x − step, x + step] and stops when the bracket is narrower than
    // 1e-10, or after 200 iterations.
    check(gsl_min_fminimizer_set(mz, &fn, x, x - kStoredStep, x + kStoredStep), "minimum bracket");
    for (int it = 0; it < 200; ++it) {
        gsl_min_fminimizer_iterate(mz);
        x = gsl_min_fminimizer_x_minimum(mz);
        if (gsl_min_test_interval(gsl_min_fminimizer_x_lower(mz), gsl_min_fminimizer_x_upper(mz), 1e-10,
                                  0.0) == GSL_SUCCESS)
            break;
    }
    gsl_min_fminimizer_free(mz);
    return x;
}

// Returns the positive root of f² − fH·f − fN² = 0, the frequency where Xc = 1; for example, fN² =
// 4 and fH = 0 give 2.
double x_cutoff(double fn2, double fh) { return 0.5 * (fh + std::sqrt(fh * fh + 4.0 * fn2)); }

double ducted_x_group_index(double f, double fn2, double fh) {
    // Along the field n² = 1 - Xc with Xc = fN²/(f(f - fH)); d(n f)/df with fH fixed.
    const double d = f * (f - fh);
    const double xc = fn2 / d;
    // Frequencies at or below fH, or at or beyond the cut-off, do not propagate and return
    // infinity.
    if (f <= fh || xc >= 1.0) return INFINITY;
    // With fH = 0 this reduces to 1/√(1 − Xc), the plain group index 1/n.
    return (1.0 + 0.5 * xc * fh / (f - fh)) / std::sqrt(1.0 - xc);
}

namespace {

// Group index times the Jacobian of s = top - span·u² at u (the square-root singularity of
// the index at the reflection point cancels against the factor u).
struct RangeIntegrand {
    const Medium* m;
    double f, top, span;
    double group_index(double s) const {
        const double fn2 = m->fn2(s), fh = m->fh(s);
        const double d = f * (f - fh);
        const double xc = fn2 / d;
        // This is the same index without the guards; √((d − fN²)/d) equals √(1 − Xc) and goes to
        // zero at the reflection point.
        return (1.0 + 0.5 * xc * fh / (f - fh)) / std::sqrt((d - fn2) / d);
    }
};

double integrate(gsl_function fn, double a, double b, double& err) {
    gsl_integration_workspace* w = gsl_integration_workspace_alloc(2000);
    double value = 0.0, e = 0.0;
    // Adaptive quadrature with a relative tolerance of 1e-12 and up to 2000 subintervals; each
    // piece's error estimate is added to err.
    const int st = gsl_integration_qags(&fn, a, b, 0.0, 1e-12, 2000, w, &value, &e);
    gsl_integration_workspace_free(w);
    // Limits met short of the requested 1e-12 are acceptable while the estimate stays within
    // the 1e-10 the soundings need.
    if (st != GSL_SUCCESS && !(e <= 1e-10 * std::fabs(value))) {
        std::fprintf(stderr, "quadrature on [%g, %g]: %g +- %g\n", a, b, value, e);
        check(st, "virtual-range quadrature");
    }
    err += e;
    return value;
}

}  // namespace

double reflection_distance(const Medium& m, double f) {
    auto excess = [&](double s) { return x_cutoff(m.fn2(s), m.fh(s)) - f; };
    // If the cut-off already reaches f at the start of the line, the wave reflects at once and the
    // distance is zero.
    if (excess(0.0) >= 0.0) return 0.0;
    double lo = 0.0;
    // Steps of kScanStep, clamped to m.length, bracket the first sign change; lo is always the
    // previous grid point, where excess is still negative.
    for (double s = kScanStep;; s += kScanStep) {
        const double hi = std::min(s, m.length);
        if (excess(hi) >= 0.0) {
            gsl_function fn;
            fn.function = [](double x, void* p) { return (*static_cast<decltype(excess)*>(p))(x); };
            fn.params = &excess;
            gsl_root_fsolver* rs = gsl_root_fsolver_alloc(gsl_root_fsolver_brent);
            check(gsl_root_fsolver_set(rs, &fn, lo, hi), "reflection bracket");
            for (int it = 0; it < 200; ++it) {
                gsl_root_fsolver_iterate(rs);
                lo = gsl_root_fsolver_x_lower(rs);
                const double up = gsl_root_fsolver_x_upper(rs);
                // The loop stops once the bracket is within a few ulps of its upper end, or after
                // 200 iterations.
                if (up - lo <= 4e-16 * up) break;
            }
            gsl_root_fsolver_free(rs);
            // The wave still propagates at the returned point: the lower end of the bracket,
            // stepped down while its cut-off is not below f.
            while (excess(lo) >= 0.0) lo = std::nextafter(lo, 0.0);
            return lo;
        }
        // Reaching the line's end without a reflection yields −1, which virtual_range turns into
        // an exception.
        if (hi >= m.length) return -1.0;
        lo = hi;
    }
}

double virtual_range(const Medium& m, double f, double* abserr) {
    double err = 0.0;
    const double sr = reflection_distance(m, f);
    if (sr < 0.0) throw std::runtime_error("no reflection along the line");
    if (sr == 0.0) {
        if (abserr) *abserr = 0.0;
        return 0.0;
    }
    double total = 0.0, a = 0.0;
    RangeIntegrand in{&m, f, sr, 0.0};
    // Each knot strictly between the current start and sr ends a piece, so the quadrature never
    // spans a knot; knots at or below an earlier one are skipped.
    for (double k : m.knots) {
        if (k <= a || k >= sr) continue;
        gsl_function fn;
        fn.function = [](double s, void* p) { return static_cast<RangeIntegrand*>(p)->group_index(s); };
        fn.params = &in;
        total += integrate(fn, a, k, err);
        a = k;
    }
    // The last piece substitutes s = sr − span·u², so u runs from 0 at sr to 1 at a; for a = 0.2
    // and sr = 0.5, span is 0.3, and u = 0.5 gives s = 0.425 with a Jacobian of 0.3.
    in.span = sr - a;
    gsl_function fn;
    fn.function = [](double u, void* p) {
        const RangeIntegrand* q = static_cast<RangeIntegrand*>(p);
        return q->group_index(q->top - q->span * u * u) * 2.0 * q->span * u;
    };
    fn.params = &in;
    total += integrate(fn, 0.0, 1.0, err);
    if (abserr) *abserr = err;
    return total;
}

std::function<double(double)> exponential_profile(double fn0, double h) {
    // fN grows by a factor e every h of arc length.
    return [=](double s) { return fn0 * fn0 * std::exp(2.0 * s / h); };
}

std::function<double(double)> power_law_profile(double fn0, const FieldLine& line) {
    const P3 p0 = line.position(0.0);
    const double r0 = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2]);
    // The line is captured by reference, so it must outlive the returned function; fN² scales as
    // (r0/r)³ in geocentric distance.
    return [fn0, r0, &line](double s) {
        const P3 p = line.position(s);
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return fn0 * fn0 * std::pow(r0 / r, 3.0);
    };
}

std::function<double(double)> diffusive_profile(double fn0, double k, const FieldLine& line) {
    const P3 p0 = line.position(0.0);
    const double r0 = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2]);
    return [fn0, k, r0, &line](double s) {
        const P3 p = line.position(s);
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // At s = 0, r equals r0, so the profile starts at fn0².
        return fn0 * fn0 * std::exp(k * (1.0 / r - 1.0 / r0));
    };
}

// Two parabolas meet at s0 with the minimum fvm2, starting from fvs1_2 at s = 0 and rising with
// half-width hw2 towards fvs2_2 at q = 1. Beyond width(), an exponential continues with the value
// fvs2_2 and the slope the upper parabola has at q = 1.
double Valley::fn2(double s) const {
    if (s <= s0) {
        const double q = (s0 - s) / s0;
        return fvm2 + (fvs1_2 - fvm2) * q * q;
    }
    if (s <= width()) {
        const double q = (s - s0) / hw2;
        return fvm2 + (fvs2_2 - fvm2) * q * q;
    }
    const double slope = 2.0 * (fvs2_2 - fvm2) / hw2;  // d(fN²)/ds at the far edge
    return fvs2_2 * std::exp(slope * (s - width()) / fvs2_2);
}

std::vector<double> echo_frequencies(double fx_sat, double flast, int n) {
    // f1 = fx_sat^(1/0.995), which gives about 2.0070 for fx_sat = 2; the n frequencies are spaced
    // geometrically from f1 to flast.
    const double f1 = std::exp(std::log(fx_sat) / 0.995);
    std::vector<double> f;
    for (int i = 0; i < n; ++i) {
        const double v = f1 * std::pow(flast / f1, double(i) / double(n - 1));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        // Each frequency is rounded to four decimals, then to float precision.
        f.push_back(double(std::strtof(buf, nullptr)));
    }
    return f;
}

// Each frequency advances a 64-bit linear congruential state whose top 53 bits give u in [0, 1).
// The added noise is uniform in [−noise, noise), so the same seed reproduces the same trace.
Trace simulate_trace(const Medium& m, const std::vector<double>& f, double noise, unsigned seed) {
    Trace t;
    uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (double fi : f) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const double u = double(x >> 11) * 0x1.0p-53;
        t.f.push_back(fi);
        t.range.push_back(virtual_range(m, fi) + noise * (2.0 * u - 1.0));
    }
    return t;
}

}  // namespace zyr::sim

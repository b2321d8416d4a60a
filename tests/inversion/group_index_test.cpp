#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "inversion/group_index.h"

namespace zyr {
namespace {

using LD = long double;
using GroupFn = void (*)(const float&, const float&, const float&, const float&, const float&, float&);

// Refractive index squared from the Appleton-Hartree relation without collisions, written in
// the form that is continuous across X = 1: sign +1 is the O mode, -1 the X mode below X = 1
// and the Z mode above it. theta is measured from the plane perpendicular to the field.
LD mu2(LD f, LD fn2, LD fh, LD theta, int sign) {
    const LD X = fn2 / (f * f), Y = fh / f;
    const LD YL = Y * std::sin(theta), YT = Y * std::cos(theta);
    const LD d = 2 * (1 - X) - YT * YT + sign * std::sqrt(YT * YT * YT * YT + 4 * (1 - X) * (1 - X) * YL * YL);
    return 1 - 2 * X * (1 - X) / d;
}

// d(mu f)/df by central differences with one Richardson step, fN and fH held fixed.
LD group_index(LD f, LD fn2, LD fh, LD theta, int sign) {
    auto g = [&](LD x) { return std::sqrt(mu2(x, fn2, fh, theta, sign)) * x; };
    auto d = [&](LD h) { return (g(f + h) - g(f - h)) / (2 * h); };
    const LD h = 1e-4L * f;
    return (4 * d(h / 2) - d(h)) / 3;
}

struct Mode {
    const char* name;
    GroupFn fn;
    int sign;
};

TEST(GroupIndex, AgreesWithAppletonHartreeDerivative) {
    const float W = 0.37f, F = 500.0f;
    const Mode modes[] = {{"O", GOSUB, +1}, {"X", GXSUB, -1}, {"Z", GZSUB, -1}};
    const float ys[] = {0.05f, 0.3f, 0.7f, 0.95f, 1.6f, 3.0f};
    const float thetas[] = {0.05f, 0.4f, 0.9f, 1.3f, 1.55f, 1.5707964f};
    const float fracs[] = {0.02f, 0.2f, 0.5f, 0.8f, 0.95f};
    int checked = 0;
    for (const Mode& m : modes) {
        for (float y : ys) {
            const float FH = y * F;
            if (m.sign < 0 && m.name[0] == 'X' && y >= 1.0f) continue;  // no X mode below fH
            for (float theta : thetas) {
                if (m.name[0] == 'O' && theta > 1.570791f) continue;  // no O formula along the field
                // Mode's reflection level of fN^2, and the lower end of its propagation range.
                float fc = m.name[0] == 'O' ? F * F : m.name[0] == 'X' ? (F - FH) * F : (F + FH) * F;
                float lo = 0.0f;
                const bool along = theta >= 1.570795f;
                if (m.name[0] == 'Z' && y < 1.0f) {
                    const float s2 = std::sin(theta) * std::sin(theta);
                    lo = along ? 0.0f : (1.0f - y * y) / (1.0f - y * y * s2) * F * F;
                }
                for (float q : fracs) {
                    // Next to the upper-hybrid resonance the Z index is too steep for a
                    // difference quotient; the oblique Z form also loses about five digits
                    // of its single precision to cancellation there.
                    if (m.name[0] == 'Z' && q < 0.1f) continue;
                    const float fn2 = lo + q * (fc - lo);
                    float ug = -1.0f;
                    m.fn(W, F, fn2, FH, theta, ug);
                    // Along the field the program uses mu^2 = 1 - Xc, the limit of the relation.
                    const LD th = along ? LD(3.14159265358979323846L / 2) : LD(theta);
                    // Along the field below X = 1 the Z formula is the L mode, the + branch there.
                    const int sign = along && m.name[0] == 'Z' && fn2 < F * F ? +1 : m.sign;
                    const LD ref = W * group_index(F, fn2, FH, th, sign);
                    ASSERT_TRUE(std::isfinite(double(ref)));
                    EXPECT_NEAR(ug / double(ref), 1.0, m.name[0] == 'Z' ? 3e-5 : 2e-6)
                        << m.name << " Y=" << y << " theta=" << theta << " fn2/fc=" << q;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 200);
}

TEST(GroupIndex, XModeContinuousAcrossFieldDirectionSwitch) {
    const float W = 0.5f, F = 300.0f;
    const float along = 1.570795f, off = std::nextafter(along, 0.0f);
    for (float y : {0.1f, 0.5f, 0.9f}) {
        for (float q : {0.1f, 0.5f, 0.9f}) {
            const float FH = y * F, fn2 = q * (F - FH) * F;
            float u_along = 0, u_off = 0;
            GXSUB(W, F, fn2, FH, along, u_along);
            GXSUB(W, F, fn2, FH, off, u_off);
            EXPECT_GT(u_along, 0.0f);
            EXPECT_NEAR(u_off / u_along, 1.0f, 1e-5f) << y << " " << q;
        }
    }
}

TEST(GroupIndex, UnmagnetisedLimit) {
    const float W = 0.6f, F = 200.0f;
    for (float x : {0.0f, 0.3f, 0.9f}) {
        const float fn2 = x * F * F;
        const float exact = W / std::sqrt(1.0f - x);
        for (float theta : {0.2f, 1.0f, 1.5707964f}) {
            for (GroupFn fn : {GOSUB, GXSUB, GZSUB, GOZOSUB}) {
                float ug = -1;
                fn(W, F, fn2, 0.0f, theta, ug);
                if (fn == GOSUB && theta > 1.570791f) {
                    EXPECT_EQ(ug, 0.0f);
                } else {
                    EXPECT_FLOAT_EQ(ug, exact) << x << " " << theta;
                }
            }
            // A weak field approaches the same value off the field direction.
            if (theta < 1.5f) {
                float uo = 0, ux = 0;
                GOSUB(W, F, fn2, 1e-5f * F, theta, uo);
                GXSUB(W, F, fn2, 1e-5f * F, theta, ux);
                EXPECT_NEAR(uo / exact, 1.0f, 1e-3f) << x;
                EXPECT_NEAR(ux / exact, 1.0f, 1e-3f) << x;
            }
        }
    }
    // Beyond reflection there is no wave, not an infinity.
    float ug = -1;
    GXSUB(W, F, F * F, 0.0f, 1.0f, ug);
    EXPECT_EQ(ug, 0.0f);
    GZSUB(W, F, 2 * F * F, 0.0f, 1.0f, ug);
    EXPECT_EQ(ug, 0.0f);
}

TEST(GroupIndex, GuardsReturnZero) {
    const float F = 400.0f, FH = 100.0f, pi2 = 1.5707964f;
    struct Case {
        const char* what;
        GroupFn fn;
        float w, f, fn2, fh, theta;
    };
    const float zlow = 0.5f * ((1.0f - 0.0625f) / (1.0f - 0.0625f * 0.25f)) * F * F;  // below the upper hybrid
    const Case cases[] = {
        {"O along the field", GOSUB, 0.5f, F, 1000.0f, FH, pi2},
        {"O at X = 1", GOSUB, 0.5f, F, F * F, FH, 0.5f},
        {"O beyond X = 1", GOSUB, 0.5f, F, 2 * F * F, FH, 0.5f},
        {"X with F = FH", GXSUB, 0.5f, FH, 10.0f, FH, 0.5f},
        {"X with F < FH", GXSUB, 0.5f, 50.0f, 10.0f, FH, pi2},
        {"X at cut-off", GXSUB, 0.5f, F, (F - FH) * F, FH, 0.5f},
        {"X beyond cut-off along the field", GXSUB, 0.5f, F, (F - FH) * F * 1.01f, FH, pi2},
        {"Z with F = FH", GZSUB, 0.5f, FH, 10.0f, FH, 0.5f},
        {"Z below upper hybrid", GZSUB, 0.5f, F, zlow, FH, std::asin(0.5f)},
        {"Z at the upper hybrid across the field", GZSUB, 0.5f, 1.0f, 0.75f, 0.5f, 0.0f},  // X = 1 - Y^2
        {"Z at cut-off", GZSUB, 0.5f, F, (F + FH) * F, FH, 0.5f},
        {"Z at cut-off along the field", GZSUB, 0.5f, F, (F + FH) * F, FH, pi2},
        {"Zp along the field", GZSUBP, 0.5f, F, 1.2f * F * F, FH, pi2},
        {"O with W = 0", GOSUB, 0.0f, F, 1000.0f, FH, 0.5f},
        {"X with W = 0", GXSUB, 0.0f, F, 1000.0f, FH, 0.5f},
        {"X along with W = 0", GXSUB, 0.0f, F, 1000.0f, FH, pi2},
        {"Z with W = 0", GZSUB, 0.0f, F, 1.1f * F * F, FH, 0.5f},
    };
    for (const Case& c : cases) {
        float ug = -1.0f;
        c.fn(c.w, c.f, c.fn2, c.fh, c.theta, ug);
        EXPECT_EQ(std::fabs(ug), 0.0f) << c.what;
    }
}

TEST(GroupIndex, SignOfAngleAndNearFieldClampAndJoin) {
    const float W = 0.5f, F = 400.0f, FH = 100.0f;
    for (GroupFn fn : {GOSUB, GXSUB, GZSUB, GZSUBP, GOZOSUB}) {
        for (float theta : {0.3f, 1.2f, 1.5707964f}) {
            for (float fn2 : {0.2f * F * F, 0.7f * F * F, 1.1f * F * F}) {
                float a = -1, b = -2;
                fn(W, F, fn2, FH, theta, a);
                fn(W, F, fn2, FH, -theta, b);
                EXPECT_EQ(a, b);
            }
        }
    }
    // Between the two near-field limits the O mode is evaluated at the lower one.
    float a = 0, b = 0;
    GOSUB(W, F, 0.5f * F * F, FH, 1.570791f, a);
    GOSUB(W, F, 0.5f * F * F, FH, 1.570794f, b);
    EXPECT_GT(a, 0.0f);
    EXPECT_EQ(a, b);
    // The joined routine is O below X = 1 and Z above; along the field the Z formula.
    for (float x : {0.5f, 1.5f}) {
        float j = 0, ref = 0;
        GOZOSUB(W, F, x * F * F, FH, 0.8f, j);
        (x <= 1 ? GOSUB : GZSUB)(W, F, x * F * F, FH, 0.8f, ref);
        EXPECT_EQ(j, ref);
    }
    float j = 0, z = 0;
    GOZOSUB(W, FH, 0.5f * FH * FH, FH, 1.5707964f, j);  // F = FH: no special case along the field
    GZSUB(W, std::nextafter(FH, 1e9f), 0.5f * FH * FH, FH, 1.5707964f, z);
    EXPECT_NEAR(j, z, 1e-5f);
}

TEST(GroupIndex, FiniteNearReflectionWithNodeWeight) {
    // With W proportional to sqrt(1 - Xc) the product tends to a finite limit.
    const float F = 400.0f, FH = 100.0f;
    for (GroupFn fn : {GXSUB, GZSUB}) {
        for (float theta : {0.7f, 1.5707964f}) {
            const float fc = fn == GXSUB ? (F - FH) * F : (F + FH) * F;
            std::vector<float> v;
            for (float d : {1e-3f, 1e-4f, 1e-5f}) {
                float ug = 0;
                fn(std::sqrt(d), F, (1.0f - d) * fc, FH, theta, ug);
                v.push_back(ug);
            }
            EXPECT_TRUE(std::isfinite(v[2]));
            EXPECT_GT(v[2], 0.0f);
            EXPECT_NEAR(v[1] / v[2], 1.0f, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace zyr

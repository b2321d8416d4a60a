// Fortran-style intrinsics with the exact semantics the numerics rely on.
#pragma once
#include <cmath>
#include <cstdint>

namespace zyr {

// Nearest integer, halves away from zero (NINT).
inline int nint(float x) { return static_cast<int>(std::lround(x)); }
inline int nint(double x) { return static_cast<int>(std::lround(x)); }
// Nearest whole number as a real, halves away from zero (ANINT).
inline float anint(float x) { return std::round(x); }
inline double anint(double x) { return std::round(x); }
// Truncation toward zero (AINT / INT).
inline float aint(float x) { return std::trunc(x); }
inline double aint(double x) { return std::trunc(x); }
// |a| with the sign of b (SIGN); b = -0.0 counts as negative, as on this platform.
inline float fsign(float a, float b) { return std::copysign(std::fabs(a), b); }
inline double fsign(double a, double b) { return std::copysign(std::fabs(a), b); }
inline int isign(int a, int b) { int m = a < 0 ? -a : a; return b >= 0 ? m : -m; }
// Remainder with the sign of the dividend (MOD / AMOD).
inline float fmod_f(float a, float b) { return std::fmod(a, b); }
inline double fmod_f(double a, double b) { return std::fmod(a, b); }
inline int imod(int a, int b) { return a % b; }
// x**n for an integer n, as repeated products (the compiler's expansion of integer powers).
template <class T>
inline T ipow(T x, int n) {
    if (n < 0) return T(1) / ipow(x, -n);
    T r = T(1);
    T b = x;
    // Binary powering, as gfortran expands x**n for a variable n.
    while (n > 0) {
        if (n & 1) r = r * b;
        n >>= 1;
        if (n) b = b * b;
    }
    return r;
}

}  // namespace zyr

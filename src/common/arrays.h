// 1-based arrays with fixed sizes, as the program's tables are written: v(i) for i = 1..N,
// m(i, j) stored by columns. Bounds are asserted in debug and sanitizer builds.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace zyr {

#if defined(ZYR_CHECK_BOUNDS)
[[noreturn]] inline void bounds_failure(long i, long n) {
    std::fprintf(stderr, "index %ld outside 1..%ld\n", i, n);
    std::abort();
}
#define ZYR_BOUND(i, n) \
    do { if ((i) < 1 || (i) > (n)) ::zyr::bounds_failure((long)(i), (long)(n)); } while (0)
#else
#define ZYR_BOUND(i, n) ((void)0)
#endif

template <class T, int N>
struct Vec {
    T a[N];
    T& operator()(int i) { ZYR_BOUND(i, N); return a[i - 1]; }
    const T& operator()(int i) const { ZYR_BOUND(i, N); return a[i - 1]; }
    T* data() { return a; }
    const T* data() const { return a; }
    static constexpr int size() { return N; }
};

template <class T, int R, int C>
struct Mat {
    T a[R * C];  // column-major: element (i, j) at (j - 1) * R + (i - 1)
    T& operator()(int i, int j) { ZYR_BOUND(i, R); ZYR_BOUND(j, C); return a[(j - 1) * R + (i - 1)]; }
    const T& operator()(int i, int j) const { ZYR_BOUND(i, R); ZYR_BOUND(j, C); return a[(j - 1) * R + (i - 1)]; }
    T* data() { return a; }
    const T* data() const { return a; }
    static constexpr int rows() { return R; }
    static constexpr int cols() { return C; }
};

}  // namespace zyr

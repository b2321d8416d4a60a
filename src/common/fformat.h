// Fixed-format records: one interpreter of the classic layout notation, e.g.
//   fmt("(A,3F10.6)", "  COORDINATES IN GEI=", x, y, z)
//   read_fields(line, "(I4,2(1X,I2),2X,I3)", year, month, day, iday)
// Output matches the Fortran run time of this machine (gfortran) digit for digit:
// correctly rounded from the binary value, ties to even, asterisks when a value does not
// fit, "-0.000" for a negative value that rounds to zero, writing stops at the first value
// field with no value left. Input reads each field from exactly its columns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftext.h"

namespace zyr {

// One value handed to the formatter.
struct FArg {
    enum Kind { Int, Real4, Real8, Text } kind;
    long long i = 0;
    double d = 0.0;  // a Real4 value widened exactly
    std::string_view s{};
};

inline FArg farg(int v) { FArg a{FArg::Int, 0, 0.0, {}}; a.i = v; return a; }
inline FArg farg(long v) { FArg a{FArg::Int, 0, 0.0, {}}; a.i = v; return a; }
inline FArg farg(long long v) { FArg a{FArg::Int, 0, 0.0, {}}; a.i = v; return a; }
inline FArg farg(float v) { FArg a{FArg::Real4, 0, 0.0, {}}; a.d = v; return a; }
inline FArg farg(double v) { FArg a{FArg::Real8, 0, 0.0, {}}; a.d = v; return a; }
inline FArg farg(std::string_view v) { FArg a{FArg::Text, 0, 0.0, {}}; a.s = v; return a; }
inline FArg farg(const char* v) { return farg(std::string_view(v)); }
inline FArg farg(const std::string& v) { return farg(std::string_view(v)); }
template <int N>
inline FArg farg(const FText<N>& v) { return farg(v.view()); }

// Formats the values with the layout. A "/" in the layout starts a new record: the result
// then holds several records separated by '\n' (no trailing '\n').
std::string format_record(std::string_view layout, const FArg* args, size_t nargs);

template <class... A>
std::string fmt(std::string_view layout, const A&... a) {
    FArg args[sizeof...(A) > 0 ? sizeof...(A) : 1] = {farg(a)...};
    return format_record(layout, args, sizeof...(A));
}

// Free-format (list-directed) output: the items in order, separated by blanks; numbers in
// the program's chosen default widths (see fformat.cpp). Texts are written as they stand.
std::string list_record(const FArg* args, size_t nargs);

template <class... A>
std::string list_fmt(const A&... a) {
    FArg args[sizeof...(A) > 0 ? sizeof...(A) : 1] = {farg(a)...};
    return list_record(args, sizeof...(A));
}

// One destination of an input field.
struct FRef {
    enum Kind { Int, Real4, Real8, Text } kind;
    void* p;
    int len = 0;  // text destinations: field length
};

inline FRef fref(int& v) { return FRef{FRef::Int, &v, 0}; }
inline FRef fref(float& v) { return FRef{FRef::Real4, &v, 0}; }
inline FRef fref(double& v) { return FRef{FRef::Real8, &v, 0}; }
template <int N>
inline FRef fref(FText<N>& v) { return FRef{FRef::Text, v.c, N}; }

// Reads the fields of one record from exactly their columns. A record shorter than the
// layout reads as if filled with blanks. Returns 0 on success, non-zero when a field holds
// a character that is not part of a number (the destinations read so far are set, the
// others unchanged).
int read_record(std::string_view line, std::string_view layout, const FRef* refs, size_t nrefs);

template <class... R>
int read_fields(std::string_view line, std::string_view layout, R&... r) {
    FRef refs[sizeof...(R) > 0 ? sizeof...(R) : 1] = {fref(r)...};
    return read_record(line, layout, refs, sizeof...(R));
}

// Free-format input of one number: leading blanks skipped, the value ends at a blank,
// comma or slash. Returns 0 on success, non-zero when no number could be read (the
// destination is then unchanged).
int read_free(std::string_view text, int& v);
int read_free(std::string_view text, float& v);
int read_free(std::string_view text, double& v);

}  // namespace zyr

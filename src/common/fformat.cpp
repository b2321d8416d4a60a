// Interpreter of the fixed-format layout notation, for output and input, and the
// free-format (list-directed) forms.
//
// Decimal digits come from the C library's printf, which on this machine is correctly
// rounded from the binary value with exact ties to even, as the Fortran run time is.
//
// Free-format width, chosen once for the whole program (the same as gfortran's list-directed
// output, so that logs read the same as those of the Fortran run time):
//   - the record starts with one blank, and one blank separates two items unless both are texts;
//   - an integer is right-justified in 11 columns (20 when it does not fit a 32-bit integer);
//   - a single-precision number has 9 significant digits in 16 columns, a double-precision one
//     17 significant digits in 25 columns: fixed form "  1.00000000    " (right-justified, then
//     4 resp. 5 blanks) when 0.1 <= |x| < 10**9 (10**17) after rounding, else exponent form
//     "  9.99999975E-06" / "  1.0000000000000000E+020"; zero is "0.00000000";
//   - a text is written as it stands.
// Free-format input into an integer accepts only an optional sign and digits: "3.7" is refused
// (non-zero status, destination unchanged), as the Fortran run time refuses it.
//
// Values of the wrong kind for a field are the caller's fault and never crash: a real value
// in an I field is written rounded to the nearest integer (asterisks for infinity and NaN), an integer in an F, E or G field is
// written as a real, and a text in a numeric field or a number in an A field fills the field
// with asterisks.
#include "common/fformat.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyr {

namespace {

// ---------------------------------------------------------------------------------------------
// Layout parsing

enum class TokKind { Open, Close, Edit, Skip, Slash, Colon, Literal };

struct Tok {
    TokKind kind;
    char code = 0;   // edit descriptors: 'I', 'F', 'E', 'S' (ES), 'D', 'G', 'A'
    int rep = 1;     // repeat count (groups, edits, slashes); X: number of columns
    int w = -1;      // -1: no width given
    int d = -1;      // -1: no ".d" given
    int e = 0;       // exponent digits (0: default)
    int match = -1;  // Open: index of its Close; Close: index of its Open
    std::string_view lit{};  // literal text, quotes still doubled
    char quote = '"';
};

// Longest layout we parse; the program's layouts hold a few dozen items at most.
constexpr int kMaxTok = 160;
// Most steps through a layout and longest result of one call: far beyond any real layout.
constexpr long kMaxSteps = 1000000;
constexpr size_t kMaxOut = 1u << 20;

struct Layout {
    Tok t[kMaxTok];
    int n = 0;
    int revert = -1;  // last top-level group, where a layout with values left starts again
    bool has_data = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Reads layout text into tokens: the whole layout is one group (Open at 0, its Close last).
// Unknown characters end the layout; a layout that is not closed is closed at its end.
void parse_layout(std::string_view s, Layout& L) {
    size_t i = 0;
    auto skip_blanks = [&] { while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i; };
    auto number = [&](int& v) {
        if (i >= s.size() || !is_digit(s[i])) return false;
        long long x = 0;
        while (i < s.size() && is_digit(s[i])) {
            if (x < 100000) x = x * 10 + (s[i] - '0');
            ++i;
        }
        v = int(x);
        return true;
    };
    int stack[kMaxTok];
    int depth = 0;
    L.n = 0;
    skip_blanks();
    if (i < s.size() && s[i] == '(') ++i;
    L.t[L.n++] = Tok{TokKind::Open};
    stack[depth++] = 0;
    int last_top_group = -1;
    // Closes the innermost open group, linking its two ends.
    auto close_group = [&] {
        int o = stack[--depth];
        Tok t{TokKind::Close};
        t.match = o;
        L.t[o].match = L.n;
        L.t[L.n++] = t;
        if (depth == 1) last_top_group = o;
    };
    while (i < s.size() && L.n + depth + 1 < kMaxTok) {  // room kept for the closing tokens
        skip_blanks();
        if (i >= s.size()) break;
        char c = s[i];
        if (c == ',') { ++i; continue; }
        if (c == '"' || c == '\'') {
            char q = c;
            size_t b = ++i;
            while (i < s.size()) {
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            Tok t{TokKind::Literal};
            t.lit = s.substr(b, i - b);
            t.quote = q;
            if (i < s.size()) ++i;
            L.t[L.n++] = t;
            continue;
        }
        int rep = 1;
        bool had_rep = number(rep);
        skip_blanks();
        if (i >= s.size()) break;
        c = upper(s[i]);
        if (c == '(') {
            ++i;
            Tok t{TokKind::Open};
            t.rep = rep;
            stack[depth++] = L.n;
            L.t[L.n++] = t;
            continue;
        }
        if (c == ')') {
            ++i;
            close_group();
            if (depth == 0) break;
            continue;
        }
        if (c == '/') { ++i; Tok t{TokKind::Slash}; t.rep = rep; L.t[L.n++] = t; continue; }
        if (c == ':') { ++i; L.t[L.n++] = Tok{TokKind::Colon}; continue; }
        if (c == 'X') {
            ++i;
            Tok t{TokKind::Skip};
            t.rep = had_rep ? rep : 1;
            L.t[L.n++] = t;
            continue;
        }
        if (c == 'I' || c == 'F' || c == 'E' || c == 'D' || c == 'G' || c == 'A') {
            ++i;
            Tok t{TokKind::Edit};
            t.code = c;
            if (c == 'E' && i < s.size() && upper(s[i]) == 'S') { t.code = 'S'; ++i; }
            t.rep = rep;
            skip_blanks();
            number(t.w);
            if (i < s.size() && s[i] == '.') { ++i; t.d = 0; number(t.d); }
            if ((t.code == 'E' || t.code == 'S' || t.code == 'D' || t.code == 'G') && i < s.size() &&
                upper(s[i]) == 'E' && i + 1 < s.size() && is_digit(s[i + 1])) {
                ++i;
                number(t.e);
            }
            L.t[L.n++] = t;
            L.has_data = true;
            continue;
        }
        break;  // not part of the notation: the layout ends here
    }
    while (depth > 0) close_group();  // close what is still open
    L.revert = last_top_group;
}

// Walks the layout, handing each data edit (one per repetition) and each control item to the
// visitor. Returns when the visitor has no value left at a data edit or a colon, or when the
// layout ends with no value left. A layout that ends with values left starts a new record and
// goes on from its last top-level group, as the Fortran run time does.
template <class V>
void walk(const Layout& L, V& v) {
    struct Frame { int open; int left; };
    Frame st[kMaxTok];
    int sp = 0;
    int pc = 0;
    bool data_this_pass = false;
    // Real layouts take a few hundred steps; nested repeat counts of a corrupt layout could
    // ask for billions.
    long steps = 0;
    for (;;) {
        if (++steps > kMaxSteps) return;
        const Tok& t = L.t[pc];
        switch (t.kind) {
        case TokKind::Open:
            st[sp++] = Frame{pc, t.rep};
            if (t.rep <= 0) { --sp; pc = t.match + 1; continue; }
            break;
        case TokKind::Close:
            if (t.match == 0) {  // end of the layout
                if (!v.more() || !L.has_data || !data_this_pass) return;
                if (!v.new_record()) return;
                data_this_pass = false;
                sp = 0;
                st[sp++] = Frame{0, 1};
                if (L.revert > 0) {
                    st[sp++] = Frame{L.revert, L.t[L.revert].rep};
                    pc = L.revert + 1;
                } else {
                    pc = 1;
                }
                continue;
            }
            if (--st[sp - 1].left > 0) { pc = t.match + 1; continue; }
            --sp;
            break;
        case TokKind::Edit:
            for (int r = 0; r < t.rep; ++r) {
                if (!v.more()) return;
                v.edit(t);
                data_this_pass = true;
            }
            steps += t.rep;
            break;
        case TokKind::Skip: v.skip(t.rep); break;
        case TokKind::Slash:
            for (int r = 0; r < t.rep; ++r)
                if (!v.new_record()) return;
            steps += t.rep;
            break;
        case TokKind::Colon:
            if (!v.more()) return;
            break;
        case TokKind::Literal: v.literal(t); break;
        }
        ++pc;
    }
}

// ---------------------------------------------------------------------------------------------
// Output of numbers

void put_stars(std::string& out, int w) { out.append(size_t(w > 0 ? w : 1), '*'); }

// Right-justifies a field body of n characters in w columns (w == 0: its own width).
void put_right(std::string& out, const char* body, int n, int w) {
    if (w > 0 && n > w) { put_stars(out, w); return; }
    if (w > n) out.append(size_t(w - n), ' ');
    out.append(body, size_t(n));
}

// Iw.m of an integer.
void put_int(std::string& out, long long v, int w, int m) {
    char buf[48];
    unsigned long long u = v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v;
    char dig[24];
    int nd = 0;
    while (u > 0) { dig[nd++] = char('0' + u % 10); u /= 10; }
    if (m < 0) m = 1;
    if (m > 40) m = 40;
    if (w == 0 && m == 0 && nd == 0) m = 1;  // I0 of zero is "0"
    int n = 0;
    if (v < 0) buf[n++] = '-';
    for (int k = nd; k < m; ++k) buf[n++] = '0';
    while (nd > 0) buf[n++] = dig[--nd];
    put_right(out, buf, n, w);
}

// Infinity or NaN in a real field.
void put_nonfinite(std::string& out, double x, int w) {
    const char* s;
    if (std::isnan(x)) s = "NaN";
    else if (w == 0 || w >= (x < 0 ? 9 : 8)) s = x < 0 ? "-Infinity" : "Infinity";
    else s = x < 0 ? "-Inf" : "Inf";
    put_right(out, s, int(std::strlen(s)), w);
}

// Fixed-point body of |x| with d decimals, sign in front; the leading "0" of a value below
// one is dropped only when the field needs the room (and never when there are no decimals).
void put_fixed(std::string& out, double x, int w, int d) {
    if (!std::isfinite(x)) { put_nonfinite(out, x, w); return; }
    if (d < 0) d = 0;
    if (d > 120) { put_stars(out, w); return; }  // no such field in the program
    char buf[460];
    buf[0] = '-';
    int n = std::snprintf(buf + 1, sizeof buf - 1, "%#.*f", d, std::fabs(x));
    if (n < 0 || n >= int(sizeof buf) - 1) { put_stars(out, w); return; }
    bool neg = std::signbit(x);
    const char* body = neg ? buf : buf + 1;
    int len = n + (neg ? 1 : 0);
    bool can_drop = d > 0 && buf[1] == '0' && buf[2] == '.';
    if (can_drop && (w == 0 || len > w)) {
        // drop the "0" before the point
        std::memmove(buf + 1, buf + 2, size_t(n - 1));
        --len;
    }
    put_right(out, body, len, w);
}

// Significant digits of |x| rounded to nd digits: |x| ~ 0.DIGITS * 10**exp10.
// x must be finite and non-zero; nd in 1..60.
int sig_digits(double x, int nd, char* dig) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*e", nd - 1, std::fabs(x));
    int k = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (is_digit(*p)) dig[k++] = *p;
    dig[k] = 0;
    return (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
}

// Ew.d (or Ew.dEe), and ESw.d when sci is set; letter: the exponent letter ('E' or 'D').
void put_exp(std::string& out, double x, int w, int d, int e, bool sci, char letter = 'E') {
    if (!std::isfinite(x)) { put_nonfinite(out, x, w); return; }
    if (d < 0) d = 0;
    int nd = sci ? d + 1 : d;
    if (nd < 1 || nd > 60) { put_stars(out, w); return; }
    char dig[64];
    int ex;
    if (x == 0.0) {
        std::memset(dig, '0', size_t(nd));
        dig[nd] = 0;
        ex = sci ? 1 : 0;
    } else {
        ex = sig_digits(x, nd, dig);
    }
    if (sci) --ex;  // one digit before the point
    char buf[128];
    int n = 0;
    if (std::signbit(x)) buf[n++] = '-';
    int zero_at = -1;
    if (sci) {
        buf[n++] = dig[0];
        buf[n++] = '.';
        for (int k = 1; k < nd; ++k) buf[n++] = dig[k];
    } else {
        zero_at = n;
        buf[n++] = '0';
        buf[n++] = '.';
        for (int k = 0; k < nd; ++k) buf[n++] = dig[k];
    }
    int a = ex < 0 ? -ex : ex;
    char sg = ex < 0 ? '-' : '+';
    if (e > 0) {
        if (e > 9) e = 9;
        int lim = 1;
        for (int k = 0; k < e; ++k) lim *= 10;
        if (a >= lim) { put_stars(out, w); return; }
        buf[n++] = letter;
        buf[n++] = sg;
        char ed[16];
        int m = 0;
        for (int k = 0; k < e; ++k) { ed[m++] = char('0' + a % 10); a /= 10; }
        while (m > 0) buf[n++] = ed[--m];
    } else if (a <= 99) {
        buf[n++] = letter;
        buf[n++] = sg;
        buf[n++] = char('0' + a / 10);
        buf[n++] = char('0' + a % 10);
    } else if (a <= 999) {
        buf[n++] = sg;
        buf[n++] = char('0' + a / 100);
        buf[n++] = char('0' + a / 10 % 10);
        buf[n++] = char('0' + a % 10);
    } else {
        put_stars(out, w);
        return;
    }
    if (zero_at >= 0 && (w == 0 || n > w)) {
        std::memmove(buf + zero_at, buf + zero_at + 1, size_t(n - zero_at - 1));
        --n;
    }
    put_right(out, buf, n, w);
}

// Gw.d (or Gw.dEe) of a real: fixed form in w-n columns and n blanks when the value rounded
// to d significant digits is 0.1 <= |x| < 10**d (and for zero), else the exponent form.
void put_general(std::string& out, double x, int w, int d, int e) {
    if (!std::isfinite(x)) { put_nonfinite(out, x, w); return; }
    if (d <= 0 || d > 60) { put_exp(out, x, w, d, e, false); return; }
    int nb = e > 0 ? e + 2 : 4;
    int ex;
    if (x == 0.0) {
        ex = 1;
    } else {
        char dig[64];
        ex = sig_digits(x, d, dig);
    }
    if (ex < 0 || ex > d) { put_exp(out, x, w, d, e, false); return; }
    size_t at = out.size();
    int fw = w == 0 ? 0 : w - nb;
    if (w != 0 && fw <= 0) { put_stars(out, w); return; }
    put_fixed(out, x, fw, d - ex);
    if (out[at] == '*') {  // the fixed part did not fit: the whole field shows it
        out.resize(at);
        put_stars(out, w);
        return;
    }
    out.append(size_t(nb), ' ');
}

// The free-format form of a number (see the file head).
void put_list_real(std::string& out, double x, bool dbl) {
    int w = dbl ? 25 : 16, d = dbl ? 17 : 9, e = dbl ? 3 : 2;
    if (!std::isfinite(x)) { put_nonfinite(out, x, w); return; }
    int ex = 1;
    char dig[64];
    if (x != 0.0) ex = sig_digits(x, d, dig);
    if (ex >= 0 && ex <= d) {
        put_fixed(out, x, w - (e + 2), d - ex);
        out.append(size_t(e + 2), ' ');
        return;
    }
    char buf[64];
    int n = 0;
    if (std::signbit(x)) buf[n++] = '-';
    buf[n++] = dig[0];
    buf[n++] = '.';
    for (int k = 1; k < d; ++k) buf[n++] = dig[k];
    int a = ex - 1;
    buf[n++] = 'E';
    buf[n++] = a < 0 ? '-' : '+';
    if (a < 0) a = -a;
    if (e == 3) buf[n++] = char('0' + a / 100);
    buf[n++] = char('0' + a / 10 % 10);
    buf[n++] = char('0' + a % 10);
    put_right(out, buf, n, w);
}

long long real_to_int(double x) {
    if (x >= 9.2e18) return LLONG_MAX;
    if (x <= -9.2e18) return LLONG_MIN + 1;
    return std::llround(x);
}

struct Writer {
    const FArg* a;
    size_t n;
    size_t k = 0;
    std::string out{};
    int pending = 0;  // blanks of nX, written only when something follows on the record

    bool more() const { return k < n && out.size() < kMaxOut; }
    void flush() {
        if (pending > 0) out.append(size_t(pending), ' ');
        pending = 0;
    }
    bool new_record() {
        pending = 0;
        if (out.size() >= kMaxOut) return false;
        out.push_back('\n');
        return true;
    }
    void skip(int c) { pending = pending + c < int(kMaxOut) ? pending + c : int(kMaxOut); }
    void literal(const Tok& t) {
        if (out.size() >= kMaxOut) return;
        flush();
        for (size_t i = 0; i < t.lit.size(); ++i) {
            out.push_back(t.lit[i]);
            if (t.lit[i] == t.quote && i + 1 < t.lit.size() && t.lit[i + 1] == t.quote) ++i;
        }
    }
    void edit(const Tok& t) {
        flush();
        const FArg& v = a[k++];
        int w = t.w < 0 ? -1 : t.w;
        if (t.code == 'A') {
            if (v.kind != FArg::Text) { put_stars(out, w < 0 ? 1 : w); return; }
            std::string_view s = v.s;
            if (w < 0) { out.append(s); return; }
            if (int(s.size()) >= w) { out.append(s.substr(0, size_t(w))); return; }
            out.append(size_t(w) - s.size(), ' ');
            out.append(s);
            return;
        }
        if (w < 0) w = t.code == 'I' ? 11 : 15;  // a numeric edit without width
        if (v.kind == FArg::Text) { put_stars(out, w); return; }
        bool real = v.kind != FArg::Int;
        switch (t.code) {
        case 'I':
            if (real && !std::isfinite(v.d)) put_stars(out, w);
            else put_int(out, real ? real_to_int(v.d) : v.i, w, t.d);
            break;
        case 'F': put_fixed(out, real ? v.d : double(v.i), w, t.d); break;
        case 'E': put_exp(out, real ? v.d : double(v.i), w, t.d, t.e, false); break;
        case 'S': put_exp(out, real ? v.d : double(v.i), w, t.d, t.e, true); break;
        case 'D': put_exp(out, real ? v.d : double(v.i), w, t.d, t.e, false, 'D'); break;
        case 'G':
            if (real) put_general(out, v.d, w, t.d, t.e);
            else put_int(out, v.i, w, -1);
            break;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Input

// Integer field: blanks ignored, optional sign, digits. Returns false on anything else or
// on a value beyond the int range.
bool parse_int_field(std::string_view f, long long& v) {
    long long x = 0;
    bool neg = false, sign_ok = true;
    int digits = 0;
    for (char c : f) {
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && sign_ok) { neg = c == '-'; sign_ok = false; continue; }
        if (!is_digit(c)) return false;
        sign_ok = false;
        ++digits;
        x = x * 10 + (c - '0');
        if (x > 2147483648LL) return false;
    }
    if (!sign_ok && digits == 0) return false;  // a sign alone is no number
    if (neg) x = -x;
    if (x > INT_MAX || x < INT_MIN) return false;
    v = x;
    return true;
}

// Real field: blanks ignored, optional sign, digits with an optional point, optional exponent
// (E, D or Q letter with optional sign, or a sign alone). Without a point the last d digits
// are the fraction. Builds a plain decimal text for strtod/strtof, which round correctly.
// free: list input, where no implied decimals apply and blanks end the value before we get here.
bool real_text(std::string_view f, int d, char* out, size_t cap) {
    size_t n = 0;
    auto put = [&](char c) { if (n + 1 < cap) out[n++] = c; };
    size_t i = 0;
    auto next = [&]() -> int {  // next non-blank character, or -1
        while (i < f.size() && f[i] == ' ') ++i;
        return i < f.size() ? (unsigned char)f[i] : -1;
    };
    int c = next();
    if (c < 0) { put('0'); out[n] = 0; return true; }  // all blank
    if (c == '+' || c == '-') { if (c == '-') put('-'); ++i; }
    int digits = 0;
    bool point = false;
    for (;;) {
        c = next();
        if (c >= '0' && c <= '9') { put(char(c)); ++digits; ++i; continue; }
        if (c == '.' && !point) { point = true; put('.'); ++i; continue; }
        break;
    }
    long long ex = 0;
    if (c >= 0) {
        char u = upper(char(c));
        if (u == 'E' || u == 'D' || u == 'Q') { ++i; c = next(); }
        else if (c != '+' && c != '-') return false;
        bool eneg = false;
        if (c == '+' || c == '-') { eneg = c == '-'; ++i; }
        int edig = 0;
        while ((c = next()) >= '0' && c <= '9') {
            if (ex < 100000) ex = ex * 10 + (c - '0');
            ++edig;
            ++i;
        }
        if (c >= 0 || edig == 0) return false;
        if (eneg) ex = -ex;
    }
    if (digits == 0) {
        // a sign or point alone reads as zero, as the Fortran run time reads it
        if (ex != 0 || n > 2) return false;
        n = 0;
        put('0');
        out[n] = 0;
        return true;
    }
    if (!point && d > 0) ex -= d;
    char eb[24];
    int m = std::snprintf(eb, sizeof eb, "e%lld", ex);
    for (int k = 0; k < m; ++k) put(eb[k]);
    out[n] = 0;
    return true;
}

bool parse_real_field(std::string_view f, int d, bool single, double& v) {
    char buf[160];
    if (f.size() > 140) return false;
    if (!real_text(f, d, buf, sizeof buf)) return false;
    if (single) v = double(std::strtof(buf, nullptr));
    else v = std::strtod(buf, nullptr);
    return true;
}

struct Reader {
    std::string_view line;
    const FRef* r;
    size_t n;
    size_t k = 0;
    size_t pos = 0;
    int status = 0;

    bool more() const { return k < n && status == 0; }
    bool new_record() {  // only one record is read: asking for another is the caller's error
        if (k < n) status = 2;
        return false;
    }
    void skip(int c) { pos = pos + size_t(c) < kMaxOut ? pos + size_t(c) : kMaxOut; }
    void literal(const Tok& t) { skip(int(t.lit.size())); }
    // The field of w columns at the current position, blank beyond the end of the record.
    std::string_view field(int w) {
        size_t b = pos;
        pos += size_t(w);
        if (b >= line.size()) return std::string_view();
        size_t e = pos < line.size() ? pos : line.size();
        return line.substr(b, e - b);
    }
    void edit(const Tok& t) {
        const FRef& ref = r[k];
        if (t.code == 'A') {
            if (ref.kind != FRef::Text) { status = 1; return; }
            int len = ref.len;
            int w = t.w < 0 ? len : t.w;
            std::string_view f = field(w);
            char* dst = static_cast<char*>(ref.p);
            // a field wider than the text keeps its rightmost characters
            size_t from = w > len ? size_t(w - len) : 0;
            int take = w > len ? len : w;
            for (int j = 0; j < len; ++j) {
                size_t src = from + size_t(j);
                dst[j] = (j < take && src < f.size()) ? f[src] : ' ';
            }
            ++k;
            return;
        }
        if (ref.kind == FRef::Text) { status = 1; return; }
        int w = t.w < 0 ? 0 : t.w;
        std::string_view f = field(w);
        double v = 0.0;
        if (t.code == 'I') {
            long long iv = 0;
            if (!parse_int_field(f, iv)) { status = 1; return; }
            v = double(iv);
            if (ref.kind == FRef::Int) { *static_cast<int*>(ref.p) = int(iv); ++k; return; }
        } else {
            if (!parse_real_field(f, t.d < 0 ? 0 : t.d, ref.kind == FRef::Real4, v)) {
                status = 1;
                return;
            }
        }
        switch (ref.kind) {
        case FRef::Int:  // a real field into an integer: truncated, as an assignment would
            if (!(std::fabs(v) < 2147483648.0)) { status = 1; return; }
            *static_cast<int*>(ref.p) = int(v);
            break;
        case FRef::Real4: *static_cast<float*>(ref.p) = float(v); break;
        case FRef::Real8: *static_cast<double*>(ref.p) = v; break;
        case FRef::Text: break;
        }
        ++k;
    }
};

// The free-format value at the start of text: leading blanks skipped, ends at a blank, comma
// or slash. Empty when there is none.
std::string_view free_token(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t b = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',' && s[i] != '/') ++i;
    return s.substr(b, i - b);
}

bool free_real(std::string_view text, bool single, double& v) {
    std::string_view t = free_token(text);
    if (t.empty() || t.size() > 140) return false;
    bool digit = false;
    for (char c : t) digit = digit || is_digit(c);
    if (!digit) return false;
    return parse_real_field(t, 0, single, v);
}

}  // namespace

// Formats the values with the layout (see fformat.h).
std::string format_record(std::string_view layout, const FArg* args, size_t nargs) {
    Layout L;
    parse_layout(layout, L);
    Writer w{args, nargs};
    w.out.reserve(96);
    walk(L, w);
    return std::move(w.out);
}

// The items in free format (see the file head).
std::string list_record(const FArg* args, size_t nargs) {
    std::string out{};
    out.reserve(24 * nargs + 1);
    out.push_back(' ');
    for (size_t k = 0; k < nargs; ++k) {
        const FArg& a = args[k];
        bool text = a.kind == FArg::Text;
        if (k > 0 && !(text && args[k - 1].kind == FArg::Text)) out.push_back(' ');
        switch (a.kind) {
        case FArg::Int: put_int(out, a.i, a.i >= INT_MIN && a.i <= INT_MAX ? 11 : 20, -1); break;
        case FArg::Real4: put_list_real(out, a.d, false); break;
        case FArg::Real8: put_list_real(out, a.d, true); break;
        case FArg::Text: out.append(a.s); break;
        }
    }
    return out;
}

// Reads the fields of one record (see fformat.h). Status 1: a field that is not a number of
// its kind (or a destination of the wrong kind); status 2: the layout needs a further record.
int read_record(std::string_view line, std::string_view layout, const FRef* refs, size_t nrefs) {
    Layout L;
    parse_layout(layout, L);
    Reader r{line, refs, nrefs};
    walk(L, r);
    if (r.status == 0 && r.k < nrefs) r.status = 2;
    return r.status;
}

// Free-format input of one integer: optional sign and digits only.
int read_free(std::string_view text, int& v) {
    std::string_view t = free_token(text);
    if (t.empty()) return 1;
    long long x = 0;
    size_t i = 0;
    if (t[0] == '+' || t[0] == '-') i = 1;
    if (i == t.size()) return 1;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i])) return 1;
        x = x * 10 + (t[i] - '0');
        if (x > 2147483648LL) return 1;
    }
    if (t[0] == '-') x = -x;
    if (x > INT_MAX) return 1;
    v = int(x);
    return 0;
}

int read_free(std::string_view text, float& v) {
    double d;
    if (!free_real(text, true, d)) return 1;
    v = float(d);
    return 0;
}

int read_free(std::string_view text, double& v) {
    double d;
    if (!free_real(text, false, d)) return 1;
    v = d;
    return 0;
}

}  // namespace zyr

// Fixed-length text fields: NUL-filled at start (static storage), blank-filled on
// assignment, trailing blanks (only blanks) removable, compared as if blank-padded.
#pragma once
#include <cstring>
#include <string>
#include <string_view>

namespace zyr {

// Text without its leading and trailing blanks: a name as it reaches the file system.
inline std::string_view trim_blanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    while (b < e && s[b] == ' ') ++b;
    return s.substr(b, e - b);
}

template <int N>
struct FText {
    char c[N];

    // Assign blank-filled, cut to N characters.
    void set(std::string_view s) {
        size_t n = s.size() < size_t(N) ? s.size() : size_t(N);
        if (n > 0) std::memcpy(c, s.data(), n);  // an empty view may hold no pointer
        std::memset(c + n, ' ', N - n);
    }
    FText& operator=(std::string_view s) { set(s); return *this; }
    void fill(char ch) { std::memset(c, ch, N); }
    void clear_nul() { std::memset(c, 0, N); }

    std::string_view view() const { return std::string_view(c, N); }
    std::string str() const { return std::string(c, N); }
    // Text without its trailing blanks (a NUL is no blank).
    std::string_view trimmed() const {
        int n = N;
        while (n > 0 && c[n - 1] == ' ') --n;
        return std::string_view(c, n);
    }
    // Length without trailing blanks.
    int len_trim() const { return int(trimmed().size()); }
    // The name as it reaches the file system: without leading and trailing blanks.
    std::string fs_name() const { return std::string(trim_blanks(view())); }
    char& operator()(int i) { return c[i - 1]; }
    char operator()(int i) const { return c[i - 1]; }
    static constexpr int size() { return N; }
};

// A path as long as the system takes (PATH_MAX): the geospace data folder given on the command
// line and the data file names built from it.
constexpr int kPathLength = 4096;
using PathText = FText<kPathLength>;

// Compare as if the shorter text were padded with blanks.
inline bool text_equal(std::string_view a, std::string_view b) {
    size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char x = i < a.size() ? a[i] : ' ';
        char y = i < b.size() ? b[i] : ' ';
        if (x != y) return false;
    }
    return true;
}
template <int N>
inline bool operator==(const FText<N>& a, std::string_view b) { return text_equal(a.view(), b); }

// Text without trailing blanks.
inline std::string_view trim_right(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Text as a message shows it: each control byte (below 0x20, and 0x7F) as \xNN, so that a
// name holding a NUL, a line end or a terminal escape can neither cut, split nor act on the
// line that shows it. Every other byte is kept.
inline std::string printable(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F) {
            shown.push_back(ch);
        } else {
            shown += "\\x";
            shown.push_back(kHex[b >> 4]);
            shown.push_back(kHex[b & 0xF]);
        }
    }
    return shown;
}

}  // namespace zyr

/*
 * Checks the Fortran-style helpers: blank-padded fixed-length text, one-based column-major arrays,
 * and the rounding, sign and power intrinsics.
 */
#include <gtest/gtest.h>

#include "common/arrays.h"
#include "common/ftext.h"
#include "common/fortran.h"

namespace zyr {

TEST(FixedText, StartsNulAssignsBlankFilledAndTrimsOnlyBlanks) {
    static FText<6> t;  // static storage: NUL at start
    EXPECT_EQ(t.view(), std::string(6, '\0'));
    EXPECT_EQ(t.len_trim(), 6);  // a NUL is no blank
    t = "ab";
    EXPECT_EQ(t.view(), "ab    ");
    EXPECT_EQ(t.trimmed(), "ab");
    t = "abcdefgh";
    EXPECT_EQ(t.view(), "abcdef");
    FText<8> n;
    n = "  x y  ";
    EXPECT_EQ(n.fs_name(), "x y");
}

TEST(FixedText, ComparesAsIfBlankPadded) {
    FText<4> k;
    k = "T96";
    EXPECT_TRUE(k == "T96");
    EXPECT_TRUE(k == "T96 ");
    EXPECT_FALSE(k == " T96");
    static FText<4> nul;
    // A zero-filled text holds NULs, not blanks, so it does not equal the empty string.
    EXPECT_FALSE(nul == "");
}

TEST(Arrays, OneBasedColumnMajor) {
    Mat<int, 2, 3> m{};
    // With two rows, m(i, j) lands at a[(i-1) + 2*(j-1)], so m(2,1) is a[1] and m(1,2) is a[2].
    m(2, 1) = 5;
    m(1, 2) = 7;
    EXPECT_EQ(m.a[1], 5);
    EXPECT_EQ(m.a[2], 7);
    Vec<float, 3> v{};
    v(3) = 1.5f;
    EXPECT_EQ(v.a[2], 1.5f);
}

TEST(Intrinsics, RoundingSignAndPowers) {
    // Halves round away from zero, and fsign treats the sign of -0.0 as negative.
    EXPECT_EQ(nint(2.5f), 3);
    EXPECT_EQ(nint(-2.5), -3);
    EXPECT_EQ(fsign(3.0, -0.0), -3.0);
    EXPECT_EQ(ipow(2.0, 10), 1024.0);
    EXPECT_EQ(ipow(2.0f, -2), 0.25f);
}

}  // namespace zyr

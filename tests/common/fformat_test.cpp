// The layout interpreter against texts written and read by the Fortran run time of this
// machine (tests/data/fformat_cases.txt, made by tests/data/fformat_cases.f90), plus the
// behaviours that are our own choice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/fformat.h"
#include "common/ftext.h"
#include "support/test_support.h"

namespace zyr {
namespace {

struct Case {
    char kind;               // 'O' output, 'L' free output, 'I' input, 'F' free input
    std::string layout;      // O, I: the layout; F: the destination kind
    std::string values;      // O, L: the values; I: the destination kinds
    std::string record;      // I, F: the record read
    std::string expected;    // O, L: the records joined by '\n'; I, F: "ERR" or the values
    int line = 0;
};

std::vector<Case> load_cases() {
    std::vector<std::string> lines =
        test::read_lines(std::string(ZYR_TEST_DATA_DIR) + "/fformat_cases.txt");
    std::vector<Case> cases;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& h = lines[i];
        if (h.size() < 2 || h[0] != '@') continue;
        Case c;
        c.kind = h[1];
        c.line = int(i + 1);
        std::string rest = h.substr(3);
        if (c.kind == 'O' || c.kind == 'L') {
            size_t bar = rest.find(" | ");
            c.layout = rest.substr(0, bar == std::string::npos ? 0 : bar);
            c.values = bar == std::string::npos ? rest.substr(2) : rest.substr(bar + 3);
            std::string body;
            size_t j = i + 1;
            for (; j < lines.size() && !(lines[j].size() > 1 && lines[j][0] == '@'); ++j) {
                if (j > i + 1) body += '\n';
                body += lines[j];
            }
            c.expected = body;
            i = j - 1;
        } else {
            size_t bar = rest.find(" | [");
            size_t close = rest.rfind(']');
            c.layout = rest.substr(0, bar);
            c.record = rest.substr(bar + 4, close - bar - 4);
            if (close + 4 <= rest.size()) c.values = rest.substr(close + 4);
            c.expected = i + 1 < lines.size() ? lines[i + 1] : "";
            ++i;
        }
        cases.push_back(c);
    }
    return cases;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t b = 0;
    for (;;) {
        size_t e = s.find(sep, b);
        out.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    return out;
}

// Values "i:42;r:1.5;d:2.5;a:text" as formatter arguments (texts kept in store).
std::vector<FArg> make_args(const std::string& values, std::deque<std::string>& store) {
    std::vector<FArg> args;
    for (const std::string& v : split(values, ';')) {
        std::string t = v.substr(2);
        switch (v[0]) {
        case 'i': args.push_back(farg(std::atoll(t.c_str()))); break;
        case 'r': args.push_back(farg(std::strtof(t.c_str(), nullptr))); break;
        case 'd': args.push_back(farg(std::strtod(t.c_str(), nullptr))); break;
        default: store.push_back(t); args.push_back(farg(std::string_view(store.back()))); break;
        }
    }
    return args;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); }

TEST(FixedFormat, OutputMatchesFortranRunTime) {
    std::vector<Case> cases = load_cases();
    int n = 0;
    for (const Case& c : cases) {
        if (c.kind != 'O') continue;
        std::deque<std::string> store;
        std::vector<FArg> args = make_args(c.values, store);
        EXPECT_EQ(format_record(c.layout, args.data(), args.size()), c.expected)
            << "line " << c.line << ": " << c.layout << " with " << c.values;
        ++n;
    }
    EXPECT_GT(n, 100);  // the table was found and read
}

TEST(FixedFormat, FreeOutputMatchesFortranRunTime) {
    int n = 0;
    for (const Case& c : load_cases()) {
        if (c.kind != 'L') continue;
        std::deque<std::string> store;
        std::vector<FArg> args = make_args(c.values, store);
        EXPECT_EQ(list_record(args.data(), args.size()), c.expected) << "line " << c.line << ": " << c.values;
        ++n;
    }
    EXPECT_GT(n, 5);
}

TEST(FixedFormat, InputMatchesFortranRunTime) {
    int n = 0;
    for (const Case& c : load_cases()) {
        if (c.kind != 'I') continue;
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.layout + " reading [" + c.record + "]");
        int iv[20] = {};
        float rv = -99.0f;
        double dv = -99.0;
        FText<6> tv;
        tv = "######";
        std::vector<FRef> refs;
        if (c.values == "r") refs.push_back(fref(rv));
        else if (c.values == "d") refs.push_back(fref(dv));
        else if (c.values == "a6") refs.push_back(fref(tv));
        else
            for (size_t k = 0; k < c.values.size(); ++k) refs.push_back(fref(iv[k]));
        int st = read_record(c.record, c.layout, refs.data(), refs.size());
        ++n;
        if (c.expected == "ERR") {
            EXPECT_NE(st, 0);
            continue;
        }
        ASSERT_EQ(st, 0);
        std::vector<std::string> want = split(c.expected, ';');
        for (size_t k = 0; k < want.size(); ++k) {
            std::string t = want[k].substr(2);
            switch (want[k][0]) {
            case 'i': EXPECT_EQ(iv[k], std::atoi(t.c_str())); break;
            case 'r': EXPECT_TRUE(same_bits(rv, std::strtof(t.c_str(), nullptr))) << rv; break;
            case 'd': EXPECT_TRUE(same_bits(dv, std::strtod(t.c_str(), nullptr))) << dv; break;
            case 'a': EXPECT_EQ(tv.view(), t); break;
            }
        }
    }
    EXPECT_GT(n, 40);
}

TEST(FixedFormat, FreeInputMatchesFortranRunTime) {
    int n = 0;
    for (const Case& c : load_cases()) {
        if (c.kind != 'F') continue;
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.layout + " reading [" + c.record + "]");
        int iv = -99;
        float rv = -99.0f;
        double dv = -99.0;
        int st = c.layout == "i" ? read_free(c.record, iv)
               : c.layout == "r" ? read_free(c.record, rv)
                                 : read_free(c.record, dv);
        ++n;
        if (c.expected == "ERR") {
            EXPECT_NE(st, 0);
            EXPECT_EQ(iv, -99);  // destination unchanged
            EXPECT_EQ(rv, -99.0f);
            EXPECT_EQ(dv, -99.0);
            continue;
        }
        ASSERT_EQ(st, 0);
        std::string t = c.expected.substr(2);
        if (c.layout == "i") EXPECT_EQ(iv, std::atoi(t.c_str()));
        else if (c.layout == "r") EXPECT_TRUE(same_bits(rv, std::strtof(t.c_str(), nullptr))) << rv;
        else EXPECT_TRUE(same_bits(dv, std::strtod(t.c_str(), nullptr))) << dv;
    }
    EXPECT_GT(n, 20);
}

// Values of the wrong kind are the caller's fault: a converted value or asterisks, no crash.
TEST(FixedFormat, WrongKindOfValueIsWrittenSanely) {
    EXPECT_EQ(fmt("(I4)", 2.6), "   3");
    EXPECT_EQ(fmt("(I4)", std::nan("")), "****");
    EXPECT_EQ(fmt("(F6.2)", 7), "  7.00");
    EXPECT_EQ(fmt("(E10.3)", -7), "-0.700E+01");
    EXPECT_EQ(fmt("(F5.1)", "x"), "*****");
    EXPECT_EQ(fmt("(A3,A)", 1.5f, "ok"), "***ok");
    EXPECT_EQ(fmt("(I2,I3)", 1, 2, 3), " 1  2\n 3");  // values left over: new record
}

// Malformed layouts end where the notation ends; nothing is written out of bounds.
TEST(FixedFormat, MalformedLayoutsDoNotCrash) {
    EXPECT_EQ(fmt("(I2,Q5,I2)", 1, 2), " 1\n 2");  // read as "(I2)"
    EXPECT_EQ(fmt("(2(I2", 1, 2, 3), " 1 2\n 3");
    EXPECT_EQ(fmt(std::string(400, '(') + "I2", 7), "");  // deeper than any real layout
    EXPECT_EQ(fmt("()", 1), "");
    EXPECT_EQ(fmt("(\"unclosed", 1), "unclosed");
    // repeat counts of a corrupt layout ask for gigabytes or billions of steps: cut short
    EXPECT_LE(fmt("(88221(882210/))", 1).size(), 2u << 20);
    EXPECT_LE(fmt("(9999(9999(9999X)),I2)", 1).size(), 2u << 20);
    EXPECT_LE(fmt("(99999I99999)", 1).size(), 2u << 20);
    int a = 0;
    EXPECT_NE(read_fields("12", std::string(400, '(') + "I2", a), 0);
}

TEST(FixedFormat, InputErrorsLeaveLaterDestinationsUnchanged) {
    int a = -1, b = -1, c = -1;
    // a letter in the second field: the first is set, the others keep their values
    EXPECT_NE(read_fields("12 x 34", "(I2,I3,I3)", a, b, c), 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
    // a layout that needs a second record cannot be read from one line
    EXPECT_NE(read_fields("12", "(I2,/,I2)", a, b), 0);
    EXPECT_NE(read_fields("1 2", "(I1)", a, b), 0);
    // a text field into a number, or a number field into a text
    FText<4> t;
    EXPECT_NE(read_fields("abcd", "(I4)", t), 0);
    EXPECT_NE(read_fields("abcd", "(A4)", a), 0);
    // a real field into an integer is truncated, as an assignment would do
    EXPECT_EQ(read_fields("   -2.75", "(F8.2)", a), 0);
    EXPECT_EQ(a, -2);
    // null value in free input counts as no number
    EXPECT_NE(read_free(",", a), 0);
    EXPECT_EQ(a, -2);
}

}  // namespace
}  // namespace zyr

// A small hostile sounding must not make a run write without bound.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zyr {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";

// The example's header and first trace with its frequencies raised 100 000 times, to 11-33
// GHz: stepped at 2 kHz its profile would have eleven million rows.
std::string ghz_sounding() {
    std::string out;
    int records = 0;
    for (const auto& line : test::read_lines(kExamples + "/EXAMPLE.RSI")) {
        if (records < 23) {
            if (line.rfind("*", 0) != 0) ++records;
            out += line + "\n";
            continue;
        }
        if (line.rfind("* END OF TRACE 1", 0) == 0) return out + line + "\n* TRACES END\n* SESSION END\n";
        float f = 0.0f, r = 0.0f;
        if (std::sscanf(line.c_str(), "%f %f", &f, &r) != 2) return {};
        char point[32];
        std::snprintf(point, sizeof point, "%8.0f.%9.6f", double(f) * 1e5, double(r));
        out += std::string(point) + "\n";
    }
    return {};
}

TEST(OutputBound, GigahertzTraceWritesAFewMegabytesAndEndsPromptly) {
    const std::string sounding = ghz_sounding();
    ASSERT_FALSE(sounding.empty());
    ASSERT_LT(sounding.size(), 2000u);
    const std::string dir = test::make_temp_dir("e2e_ghz");
    test::write_file(dir + "/GHZ.RSI", sounding);

    // Should the bound fail again, no file may grow past 100 MB: the run is then ended.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit cap = old;
    cap.rlim_cur = 100u << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cap), 0);
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = test::run_program(dir, {"GHZ.RSI", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(seconds, test::kHangSeconds);
    std::uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, std::uintmax_t(100) << 20);

    const auto log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    int cut = 0;
    for (const auto& l : log) cut += l == "PROFILE CUT AT 20000 ROWS FOR TRACE #1";
    EXPECT_EQ(cut, 1);
    const auto pro = test::read_lines(dir + "/GHZ.RSI.PRO");
    EXPECT_EQ(pro.size(), 2u + 20000u);
    const auto out = test::read_lines(dir + "/GHZ.RSI.OUT");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3], "* PROFILE END 1  ");
}

}  // namespace
}  // namespace zyr

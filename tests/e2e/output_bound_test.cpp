// A small hostile sounding must not make a run write without bound.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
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

// The example with the frequencies of its first trace raised 100 000 times, to 11-33 GHz:
// stepped at 2 kHz its profile would have eleven million rows. With keep_trace2 the example's
// second trace stays, so that the first is written inward, from the far end to the satellite.
std::string ghz_sounding(bool keep_trace2 = false) {
    std::string out;
    int records = 0;
    bool trace1 = true;
    for (const auto& line : test::read_lines(kExamples + "/EXAMPLE.RSI")) {
        if (records < 23) {
            if (line.rfind("*", 0) != 0) ++records;
            out += line + "\n";
            continue;
        }
        if (line.rfind("* END OF TRACE 1", 0) == 0) {
            if (!keep_trace2) return out + line + "\n* TRACES END\n* SESSION END\n";
            trace1 = false;
        }
        float f = 0.0f, r = 0.0f;
        if (!trace1 || line.rfind("*", 0) == 0) {
            out += line + "\n";
            continue;
        }
        if (std::sscanf(line.c_str(), "%f %f", &f, &r) != 2) return {};
        char point[32];
        std::snprintf(point, sizeof point, "%8.0f.%9.6f", double(f) * 1e5, double(r));
        out += std::string(point) + "\n";
    }
    return keep_trace2 ? out : std::string();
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
    const auto r = test::run_program(dir, {"GHZ.RSI", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"});
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(r.status, 0) << r.err;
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

TEST(OutputBound, ACutInwardProfileStillEndsAtTheSatellite) {
    // The position file takes the row at the satellite, the last of an inward profile: a cut
    // profile drops rows before it, never that one. An old position file must be replaced.
    const std::string sounding = ghz_sounding(true);
    ASSERT_FALSE(sounding.empty());
    const std::string dir = test::make_temp_dir("e2e_ghz_inward");
    test::write_file(dir + "/GHZ.RSI", sounding);
    test::write_file(dir + "/GHZ.RSI.POS", "the position of an earlier run\n");
    const auto r = test::run_program(dir, {"GHZ.RSI", "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"});
    EXPECT_EQ(r.status, 0) << r.err;

    const auto log = test::read_lines(dir + "/ZYR_INVERSION.LOG");
    EXPECT_NE(std::find(log.begin(), log.end(), "PROFILE CUT AT 20000 ROWS FOR TRACE #1"), log.end());
    const auto out = test::read_lines(dir + "/GHZ.RSI.OUT");
    const auto start = std::find(out.begin(), out.end(), "* PROFILE START 1");
    const auto end = std::find(out.begin(), out.end(), "* PROFILE END 1  ");
    ASSERT_TRUE(start != out.end() && end != out.end());
    EXPECT_EQ(end - start - 2, 20000);  // the marker and the PROCESS_MODE line aside
    const std::string last = *(end - 1);
    EXPECT_EQ(last.substr(0, 8), "   0.000");  // R: at the satellite
    const auto pos = test::read_lines(dir + "/GHZ.RSI.POS");
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].substr(0, 88), last.substr(0, 88));  // the same position; fN and Ne are wider there
}

}  // namespace
}  // namespace zyr

// The run of the earlier example sounding whose run log the log-block tests check, and the
// reading of that log.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zyr::test {

// Runs the program over the earlier example sounding, whose geometry the log checks were worked
// out for, in the given field model with the example's geospace data; returns the run's folder.
inline std::string run_earlier_example(const std::string& tag, const std::string& model) {
    const std::string src = std::string(ZYR_SOURCE_DIR) + "/examples";
    const std::string dir = make_temp_dir(tag);
    write_file(dir + "/EXAMPLE.RSI", read_file(std::string(ZYR_TEST_DATA_DIR) + "/trace/example_2005_0315.rsi"));
    run_program(dir, {"EXAMPLE.RSI", model, "5", "1", "0", "0", "10", src + "/geospace"});
    return dir;
}

// Index of the first line equal to text at or after from; -1 when none.
inline int find_line(const std::vector<std::string>& l, const std::string& text, int from = 0) {
    for (int i = from; i < int(l.size()); ++i)
        if (l[i] == text) return i;
    return -1;
}

// The number in columns [col, col + width) of a log line.
inline double value_at(const std::string& line, size_t col, size_t width) {
    return std::atof(line.substr(col, width).c_str());
}

}  // namespace zyr::test

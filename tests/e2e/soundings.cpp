/*
 * Builds the example sounding, cut-down variants of it and its run arguments for the whole-run
 * tests, all taken from the examples directory of the source tree.
 */
#include "e2e/soundings.h"

#include "support/test_support.h"

namespace zyr::test {

namespace {
const std::string kExamples = std::string(ZYR_SOURCE_DIR) + "/examples";
}  // namespace

std::string example_sounding() { return read_file(kExamples + "/EXAMPLE.RSI"); }

std::vector<std::string> example_args(const std::string& input) {
    return {input, "T96", "5", "1", "0", "0", "10", kExamples + "/geospace"};
}

std::string edited_example(int kept, const std::vector<std::string>& added, bool keep_trace2) {
    std::string out;
    int records = 0, points = 0, trace = 1;
    for (const auto& line : read_lines(kExamples + "/EXAMPLE.RSI")) {
        // The first 23 lines not starting with '*' form the header and are copied unchanged; star
        // lines among them fall through and are copied too.
        if (line.rfind("*", 0) != 0 && records < 23) {  // the header
            ++records;
            out += line + "\n";
            continue;
        }
        const bool point = records == 23 && !line.empty() && line[0] != '*';
        if (point && trace == 1 && ++points > kept) continue;
        if (point && trace == 2 && !keep_trace2) continue;
        // Any other non-point line after the header, except the two END markers, closes a trace:
        // the added points go in before the first such line, and each one moves the trace counter
        // on.
        const bool closing = records == 23 && !point && line.rfind("* TRACES END", 0) != 0 &&
                             line.rfind("* SESSION END", 0) != 0;
        if (closing && trace == 1)
            for (const auto& a : added) out += a + "\n";
        if (closing && trace++ == 2 && !keep_trace2) continue;
        out += line + "\n";
    }
    return out;
}

}  // namespace zyr::test

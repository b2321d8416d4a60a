// Soundings shared by the whole-run tests.
#pragma once
#include <string>
#include <vector>

namespace zyr::test {

// The example sounding with trace 1 cut to its first `kept` points followed by the point lines
// `added`, with or without the example's second trace.
std::string edited_example(int kept, const std::vector<std::string>& added, bool keep_trace2);

// The example sounding as it stands.
std::string example_sounding();
// The arguments of a run of `input` with the example's model and geospace data.
std::vector<std::string> example_args(const std::string& input);

// The example's header with trace 1 cut to one point (one frequency determines no fit), with
// or without the example's second trace.
inline std::string failing_sounding(bool keep_trace2) { return edited_example(1, {}, keep_trace2); }

}  // namespace zyr::test

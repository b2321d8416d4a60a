// Soundings shared by the whole-run tests.
#pragma once
#include <string>

namespace zyr::test {

// The example's header with trace 1 cut to two points (too few to fit), with or without
// the example's second trace.
std::string failing_sounding(bool keep_trace2);

}  // namespace zyr::test

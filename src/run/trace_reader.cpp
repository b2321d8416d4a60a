// Placeholder bodies until this group is built.
#include "run/trace_reader.h"

namespace zyr {

void READ_TRACEDATA(TextFile& /*trace_file*/, TextFile& /*output*/) {}

}  // namespace zyr

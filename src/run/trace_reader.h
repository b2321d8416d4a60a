// The trace-file reader: one sounding into the time, orbit and trace blocks, echoed to the output file.
#pragma once
#include "common/textfile.h"

namespace zyr {

void READ_TRACEDATA(TextFile& trace_file, TextFile& output);

}  // namespace zyr

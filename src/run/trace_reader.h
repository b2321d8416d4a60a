// The trace-file reader: one sounding into the time, orbit and trace blocks, echoed to the output file.
#pragma once
#include "common/textfile.h"

namespace zyr {

// Reads one sounding from trace_file (open for reading) and copies it line by line into
// output (open for writing). Sets UT_TIME_BLOCK, the header fields of SAT_ORBIT_BLOCK,
// NPTS/FREQ/RANGE/ITRACE/LASTLINE of TRACE_BLOCK, FCE_ACTUAL and TRACE_READ_STATUS
// (0 read; 1 file ended in the closing part; 100 file ended earlier, 99 when the date is
// also invalid). Of two traces, trace 1 is the one with the smaller mean range. ITRACE is the
// number of traces read, a trace whose point lines were all left out (NPTS 0) included; points
// after the 512th of a trace are not kept, and a run-log line counts them. A trace followed
// directly by "* TRACES END" is not kept either, with a run-log line counting its points. A
// trace closed by a line that is neither a point nor a comment gets a run-log line naming that
// line's number in the file and its text.
void READ_TRACEDATA(TextFile& trace_file, TextFile& output);
// A point at 0 kHz ends its trace for the fit: for each of traces 1..NTRACE as prepared for the
// inversion (trace 2 cut below the start of trace 1), a run-log line counts the points after
// its first such point, when there are any. Reads NTRACE, NPTS and FREQ of TRACE_BLOCK.
void log_points_after_zero_frequency();

}  // namespace zyr

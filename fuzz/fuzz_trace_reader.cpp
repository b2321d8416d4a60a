// Any bytes as a trace file: the reader must end with a status, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/textfile.h"
#include "run/trace_reader.h"
#include "input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = zyr::fuzz::scratch_name("trace", "");
    static const std::string in_name = base + ".rsi";
    static const std::string out_name = base + ".rsi.OUT";
    if (!zyr::fuzz::write_input(in_name, data, size)) return 0;
    zyr::TextFile in, out;
    if (in.open(in_name, zyr::TextFile::Mode::MustExist) && out.open(out_name, zyr::TextFile::Mode::Replace))
        zyr::READ_TRACEDATA(in, out);
    in.close();
    out.close_delete();
    std::remove(in_name.c_str());
    return 0;
}

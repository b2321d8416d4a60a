// Any bytes as a trace file: the reader must end with a status, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/textfile.h"
#include "run/trace_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = "/tmp/zyr_fuzz_trace_" + std::to_string(::getpid());
    static const std::string in_name = base + ".rsi";
    static const std::string out_name = base + ".rsi.OUT";
    std::FILE* f = std::fopen(in_name.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    zyr::TextFile in, out;
    if (in.open(in_name, zyr::TextFile::Mode::MustExist) && out.open(out_name, zyr::TextFile::Mode::Replace))
        zyr::READ_TRACEDATA(in, out);
    in.close();
    out.close_delete();
    std::remove(in_name.c_str());
    return 0;
}

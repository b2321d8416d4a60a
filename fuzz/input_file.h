// The readers take a file name, so a fuzz input is written to a scratch file of this process.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace zyr::fuzz {

// "/tmp/zyr_fuzz_<tag>_<pid><ending>": one name per process, so parallel fuzzers do not share it.
inline std::string scratch_name(const std::string& tag, const std::string& ending) {
    return "/tmp/zyr_fuzz_" + tag + "_" + std::to_string(::getpid()) + ending;
}

// Writes the input to path; false when the file cannot be made.
inline bool write_input(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

}  // namespace zyr::fuzz

// Helpers shared by the tests: scratch folders, running the program, reading files.
#pragma once
#include <string>
#include <vector>

namespace zyr::test {

// Seconds after which a run counts as hung: far above what any run takes, even on a loaded
// machine or in a sanitizer build.
constexpr int kHangSeconds = 60;

// A real CDF file of the test data, by its path under cdf/ (such as "ace/<name>.cdf").
std::string real_cdf(const std::string& rel);
// A fresh empty folder under the system's temporary folder.
std::string make_temp_dir(const std::string& tag);
// Whole file as bytes ("" when missing).
std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool exists(const std::string& path);
// A fresh empty folder whose path is exactly `length` characters long, made of nested folders
// (each name at most 200 characters); "" when the temporary folder's path leaves no room.
std::string make_temp_dir_of_length(const std::string& tag, size_t length);
// A Unix socket file at path; false where the system refuses one.
bool make_socket_file(const std::string& path);
// Holds file open by a second name of it deeper than the system's path limit (nested folders
// under the folder under), so that the path of the descriptor cannot be read back; the
// descriptor, or -1.
int hold_by_a_deep_name(const std::string& file, const std::string& under);

struct RunResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};
// A descriptor the run starts with, as a shell's redirection makes it: a file of the run's
// folder opened with flags (< name: O_RDONLY; >> name: O_WRONLY | O_APPEND), or a copy of
// another descriptor (2>&1), made in the order given. A file removed once open is held by
// the descriptor alone (exec 3>> gone.txt; rm gone.txt). A pipe takes the place of a file
// where asked (| cat > /dev/null): a reader drains it.
struct Redirection {
    int fd;
    std::string file;
    int flags = 0;
    int copy_of = -1;
    bool removed = false;
    bool pipe = false;
};
// Runs the built ZYR_NH in folder dir with the given arguments. Its standard output and error
// are captured (out, err), unless a redirection takes their place.
RunResult run_program(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<Redirection>& redirections = {});

}  // namespace zyr::test

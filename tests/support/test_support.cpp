/*
 * Gives tests scratch folders, file reading and writing, and special filesystem objects, and runs
 * the built program in a child process. run_program forks, moves the child into the run folder,
 * points standard output and error at hidden capture files there, applies the redirections in
 * order and execs. The parent then waits, reads and deletes the capture files, and hands the
 * result to snapshot_run. snapshot_run copies the folder only when ZYR_SNAPSHOT_DIR is set,
 * numbering runs per test with counters kept across calls.
 */
#include "support/test_support.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zyr::test {

namespace fs = std::filesystem;

std::string real_cdf(const std::string& rel) { return std::string(ZYR_TEST_DATA_DIR) + "/cdf/" + rel; }

std::string make_temp_dir(const std::string& tag) {
    // mkdtemp replaces the trailing six X's in place and creates the folder, so the template must
    // sit in a writable, NUL-terminated buffer.
    std::string tmpl = (fs::temp_directory_path() / ("zyr_" + tag + "_XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* d = ::mkdtemp(buf.data());
    return d ? std::string(d) : std::string();
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::string all = read_file(path);
    std::string cur;
    for (char c : all) {
        if (c == '\n') { lines.push_back(cur); cur.clear(); }
        else cur.push_back(c);
    }
    // A last line with no newline is still kept, but no empty entry follows a final newline, so
    // "a\nb\n" gives two lines.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

bool exists(const std::string& path) { return fs::exists(path); }

std::string make_temp_dir_of_length(const std::string& tag, size_t length) {
    std::string dir = make_temp_dir(tag);
    // There must be room for at least one "/x" segment after the new folder, or no folder of that
    // length can be made.
    if (dir.empty() || dir.size() + 2 > length) return "";
    while (dir.size() < length) {
        size_t n = std::min<size_t>(length - dir.size() - 1, 200);
        // One leftover character could not be filled, because any segment needs a slash plus a
        // name. For example, with dir at 30 characters and length 232: n is 200, which would leave
        // 1, so n becomes 199 (dir 230), and the last pass adds "/d" to reach 232.
        if (length - dir.size() - (n + 1) == 1) --n;  // leave room for a last "/x"
        dir.push_back('/');
        dir.append(n, 'd');
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return ec ? std::string() : dir;
}

bool make_socket_file(const std::string& path) {
    sockaddr_un addr{};
    // sun_path must also hold the terminating NUL, which the zeroed addr already supplies after
    // the copy.
    if (path.size() >= sizeof addr.sun_path) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, path.size());
    // Binding creates the socket file, and the file stays after the descriptor is closed.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

int hold_by_a_deep_name(const std::string& file, const std::string& under) {
    int dir = ::open(under.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string part(200, 'd');
    // The walk goes down through open folder descriptors, so each call uses only a short relative
    // name, never a full path over the limit. depth tracks the length the full path would have,
    // growing 201 per level, until it passes PATH_MAX.
    for (size_t depth = under.size(); dir >= 0 && depth <= PATH_MAX; depth += part.size() + 1) {
        const int inner = ::mkdirat(dir, part.c_str(), 0755) == 0
                              ? ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : -1;
        ::close(dir);
        dir = inner;
    }
    if (dir < 0) return -1;
    // The file gets a second name in the deepest folder, and the descriptor is opened through that
    // name.
    const int fd = ::linkat(AT_FDCWD, file.c_str(), dir, "held", 0) == 0 ? ::openat(dir, "held", O_RDONLY | O_CLOEXEC)
                                                                          : -1;
    ::close(dir);
    return fd;
}

static std::string slurp(const std::string& path) {
    std::string s = read_file(path);
    // The capture file is removed, so it does not appear in the snapshot copy or in the next run's
    // folder.
    std::remove(path.c_str());
    return s;
}

// With ZYR_SNAPSHOT_DIR set, every run's folder is copied there (per test, per run), with
// the scratch-folder names and process numbers masked, so that two builds' written files can
// be compared byte for byte with diff -r.
static void snapshot_run(const std::string& dir, const RunResult& r) {
    const char* root = std::getenv("ZYR_SNAPSHOT_DIR");
    if (!root || !*root) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    static std::string last_test;
    static int count = 0;
    // Successive runs within one test are numbered 1, 2, 3…, and numbering restarts at 1 when the
    // test changes.
    count = test == last_test ? count + 1 : 1;
    last_test = test;
    const fs::path dest = fs::path(root) / test / std::to_string(count);
    fs::create_directories(dest);
    static const std::regex tmp_name(R"(/tmp/zyr_[A-Za-z0-9_]*_[A-Za-z0-9]{6})");
    static const std::regex process(R"(/proc/[0-9]+/)");  // a test's own process, in a link it made
    auto mask = [](std::string s) {
        s = std::regex_replace(s, tmp_name, "<TMP>");
        s = std::regex_replace(s, process, "/proc/<PID>/");
        const std::string src = ZYR_SOURCE_DIR;
        for (size_t p = s.find(src); p != std::string::npos; p = s.find(src, p)) s.replace(p, src.size(), "<SRC>");
        return s;
    };
    std::error_code ec;
    // The error_code forms make a failing entry end the copy instead of throwing out of the test.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path rel = fs::relative(it->path(), dir, ec);
        fs::create_directories((dest / rel).parent_path(), ec);
        write_file((dest / rel).string(), mask(read_file(it->path().string())));
    }
    // .status holds the exit status on its first line, followed by the masked standard output and
    // then standard error.
    write_file((dest / ".status").string(), std::to_string(r.status) + "\n" + mask(r.out) + mask(r.err));
}

RunResult run_program(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<Redirection>& redirections) {
    RunResult r;
    std::string out = dir + "/.stdout", err = dir + "/.stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        // 127 is the failure status used for any setup step of the child that fails.
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // The run starts with the three standard descriptors only, as from a shell, whatever
        // the test process holds open.
        ::close_range(3, ~0U, 0);
        std::FILE* o = std::freopen(out.c_str(), "w", stdout);
        std::FILE* e = std::freopen(err.c_str(), "w", stderr);
        (void)o; (void)e;
        for (const Redirection& to : redirections) {
            int ends[2];
            if (to.pipe) {
                if (::pipe(ends) != 0) ::_exit(127);
                // The forked reader discards everything until every write end is closed, so the
                // program's writes into the pipe find a reader.
                if (::fork() == 0) {
                    ::close(ends[1]);
                    char buf[4096];
                    while (::read(ends[0], buf, sizeof buf) > 0) {
                    }
                    ::_exit(0);
                }
                ::close(ends[0]);
            }
            const int fd = to.pipe ? ends[1]
                           : to.copy_of >= 0 ? to.copy_of
                                             : ::open(to.file.c_str(), to.flags | O_CREAT, 0644);
            // When the chosen descriptor already is the target, no dup2 is needed.
            if (fd < 0 || (fd != to.fd && ::dup2(fd, to.fd) < 0)) ::_exit(127);
            // A copy keeps its source open (2>&1 must leave 1 in place), and an opened file or
            // pipe end is closed once it has been moved onto its target.
            if (to.copy_of < 0 && fd != to.fd) ::close(fd);
            // Unlinking after the open leaves the file reachable only through the descriptor.
            if (to.removed && ::unlink(to.file.c_str()) != 0) ::_exit(127);
        }
        std::vector<char*> argv;
        std::string bin = ZYR_NH_BINARY;
        argv.push_back(const_cast<char*>(bin.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A run that hangs is killed (the alarm outlives exec), so the test fails instead of
        // waiting for ever.
        ::alarm(kHangSeconds);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // A death by signal is reported the way a shell does it: 128 plus the signal number, so a run
    // killed by the hang alarm (SIGALRM, 14) gives 142.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(out);
    r.err = slurp(err);
    snapshot_run(dir, r);
    return r;
}

}  // namespace zyr::test

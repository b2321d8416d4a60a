#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <climits>
#include <dirent.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zyr {

static int g_argc = 0;
static char** g_argv = nullptr;

void set_arguments(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
}

int argument_count() { return g_argc > 0 ? g_argc - 1 : 0; }

void get_argument(int i, FText<256>& arg) {
    if (i >= 1 && i < g_argc && g_argv && g_argv[i]) arg.set(g_argv[i]);
    else arg.set("");
}

std::string argument_text(int i) {
    return i >= 1 && i < g_argc && g_argv && g_argv[i] ? std::string(g_argv[i]) : std::string();
}

int current_folder(FText<100>& dir) {
    dir.fill(' ');
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return 0;
    std::string_view s(buf);
    if (s.size() > 100) return 0;
    dir.set(s);
    return int(s.size());
}

int split_path(std::string_view path, FText<2>& drive, FText<256>& dir, FText<256>& name,
               FText<10>& ext) {
    std::string_view p = trim_right(path);
    drive.set("  ");
    size_t slash = p.find_last_of('/');
    std::string_view d = slash == std::string_view::npos ? std::string_view() : p.substr(0, slash + 1);
    std::string_view rest = slash == std::string_view::npos ? p : p.substr(slash + 1);
    size_t dot = rest.find_last_of('.');
    std::string_view n = dot == std::string_view::npos ? rest : rest.substr(0, dot);
    std::string_view e = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    dir.set(d);
    name.set(n);
    ext.set(e);
    return int(p.size());
}

bool file_exists(std::string_view name) {
    struct stat st;
    std::string n(name);
    return ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::FILE* open_regular_file(const std::string& name, std::string* why) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; the mode is
    // checked on the open descriptor, so the file cannot be swapped between test and open.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd < 0) {
        const int e = errno;
        // A socket is refused by the open itself: it is named for what it is.
        if (why) *why = ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? kNotRegular : std::strerror(e);
        errno = e;
        return nullptr;
    }
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        if (why) *why = std::strerror(e);
        ::close(fd);
        errno = e;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why) *why = kNotRegular;
        ::close(fd);
        return nullptr;
    }
    return stream_of_descriptor(fd, "rb");
}

std::FILE* stream_of_descriptor(int fd, const char* mode) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

bool folder_exists(std::string_view name) {
    struct stat st;
    std::string n(name);
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    return !n.empty() && ::stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user the run runs as: asked once, since every file opened is compared with it.
static uid_t running_user() {
    static const uid_t user = ::geteuid();
    return user;
}

bool shared_folder_allows(uid_t owner, mode_t folder_mode, uid_t folder_owner) {
    const bool shared = (folder_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || owner == running_user() || owner == folder_owner;
}

bool shared_folder_allows_writing(const struct stat& file, mode_t folder_mode, uid_t folder_owner) {
    return (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode)) ||
           shared_folder_allows(file.st_uid, folder_mode, folder_owner);
}

std::string left_in_shared_folder(const std::string& dir) {
    char* real = ::realpath(dir.c_str(), nullptr);
    const std::string shown = real ? real : dir;
    std::free(real);
    return " that another user left in the shared folder " + shown;
}

const char* kind_left_in_shared_folder(mode_t mode) { return S_ISFIFO(mode) ? "a FIFO" : "a file"; }

// Why the rule for shared folders refuses to open the file st for writing, found at path in
// the folder dir after hop links; "" when it allows it.
static std::string refused_in_shared_folder(const struct stat& st, const std::string& dir, const std::string& path,
                                            int hop) {
    if (st.st_uid == running_user()) return "";  // most files opened: their folder is not asked
    struct stat folder;
    if (::stat(dir.c_str(), &folder) != 0 || shared_folder_allows_writing(st, folder.st_mode, folder.st_uid)) return "";
    return (hop == 0 ? std::string("it is ") : "it leads to " + path + ", ") + kind_left_in_shared_folder(st.st_mode) +
           left_in_shared_folder(dir);
}

bool links_name_open_files(const std::string& dir) {
    struct statfs fs;
    return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

HeldPath held_path(const std::string& link, const struct stat& held) {
    HeldPath at;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target) {
        at.why = std::strerror(n < 0 ? errno : ENAMETOOLONG);
        return at;
    }
    at.text.assign(target, size_t(n));
    struct stat there;
    if (at.text[0] != '/') at.why = "it names no path";  // pipe:[N], socket:[N]
    else if (::lstat(at.text.c_str(), &there) != 0) at.why = std::strerror(errno);
    else if (there.st_dev != held.st_dev || there.st_ino != held.st_ino) at.why = "it leads to another file";
    else at.leads = true;
    return at;
}

std::string unplaced_file_refused(const std::string& link, const struct stat& held, const HeldPath& at) {
    if (held.st_uid == running_user() || (!S_ISREG(held.st_mode) && !S_ISFIFO(held.st_mode))) return "";
    struct statfs fs;
    if (S_ISFIFO(held.st_mode) && ::statfs(link.c_str(), &fs) == 0 && fs.f_type == PIPEFS_MAGIC) return "";
    return std::string(kind_left_in_shared_folder(held.st_mode)) + " another user owns, whose path " +
           (at.text.empty() ? std::string("cannot be read") : at.text + " cannot be examined") +
           " to tell whether it lies in a shared folder: " + at.why;
}

int open_following_links(const std::string& name, int flags, struct stat& opened, std::string& why) {
    // The descriptor opened, with its status in opened; -1 (closed) when that cannot be had.
    const auto with_status = [&](int fd) {
        if (fd >= 0 && ::fstat(fd, &opened) == 0) return fd;
        why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    };
    std::string path = name;
    for (int hop = 0; hop <= 40; ++hop) {  // the system gives up after 40 links too
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const int fd = ::open(path.c_str(), flags | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            if (with_status(fd) < 0) return -1;
            // Only an open that may create is bound by the rule, as with the system's own.
            const std::string refused = flags & O_CREAT ? refused_in_shared_folder(opened, dir, path, hop) : "";
            if (refused.empty()) return fd;
            ::close(fd);
            why = refused;
            return -1;
        }
        // The last part may be a link (or the path holds too many): some systems refuse a link
        // of another user's in a shared folder before they see O_NOFOLLOW, and a FIFO or file
        // of another user's there, where their own rule for those is set. A FIFO that nothing
        // reads refuses a non-blocking open itself: whose it is and where tell which line.
        const int failed = errno;
        if (failed != ELOOP && failed != EACCES && failed != ENXIO) break;
        struct stat st;
        const bool found = ::lstat(path.c_str(), &st) == 0;
        if (!found || !S_ISLNK(st.st_mode)) {
            const std::string refused = found && failed != ELOOP && (flags & O_CREAT)
                                            ? refused_in_shared_folder(st, dir, path, hop)
                                            : std::string();
            if (!refused.empty()) {
                why = refused;
                return -1;
            }
            errno = failed;
            break;
        }
        if (links_name_open_files(dir)) {
            // The file a process holds: followed by its path where that still leads to it,
            // and otherwise judged by itself, before the open and again as opened.
            struct stat held;
            if (::stat(path.c_str(), &held) != 0) break;
            HeldPath at = held_path(path, held);
            if (at.leads) {
                path = std::move(at.text);
                errno = ELOOP;
                continue;
            }
            const auto refused = [&](const struct stat& file) {
                const std::string unplaced = flags & O_CREAT ? unplaced_file_refused(path, file, at) : "";
                if (!unplaced.empty()) why = (hop == 0 ? std::string("it is ") : "it leads to " + path + ", ") + unplaced;
                return !unplaced.empty();
            };
            if (refused(held)) return -1;
            const int fd = with_status(::open(path.c_str(), flags, 0666));
            if (fd < 0 || !refused(opened)) return fd;
            ::close(fd);
            return -1;
        }
        struct stat folder;
        if (::stat(dir.c_str(), &folder) == 0 && !shared_folder_allows(st.st_uid, folder.st_mode, folder.st_uid)) {
            why = (hop == 0 ? std::string("it is a link") : "it leads through " + path + ", a link") +
                  left_in_shared_folder(dir);
            return -1;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) {
            if (n > 0) errno = ENAMETOOLONG;
            break;
        }
        std::string next(target, size_t(n));
        if (next[0] != '/' && dir != ".") next = dir + "/" + next;
        path = std::move(next);
        errno = ELOOP;
    }
    why = std::strerror(errno);
    return -1;
}

static std::vector<StartingFile>& recorded_starting_files() {
    // Never freed: text files of static storage close after the other statics are gone.
    static auto* files = new std::vector<StartingFile>;
    return *files;
}

void record_starting_files() {
    std::vector<StartingFile>& files = recorded_starting_files();
    files.clear();
    const auto add = [&](int fd) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) files.push_back({fd, st.st_dev, st.st_ino});
    };
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0' && fd != own && fd >= 0 && fd <= INT_MAX) add(int(fd));
        }
        ::closedir(d);
        std::sort(files.begin(), files.end(), [](const StartingFile& a, const StartingFile& b) { return a.fd < b.fd; });
    } else {
        // Without /proc, every descriptor the process may hold is asked.
        const long most = ::sysconf(_SC_OPEN_MAX);
        for (long fd = 0; fd < (most > 0 ? std::min(most, 65536L) : 1024L); ++fd) add(int(fd));
    }
}

const std::vector<StartingFile>& starting_files() { return recorded_starting_files(); }

std::string starting_file_name(int fd) {
    switch (fd) {
    case 0: return "the standard input";
    case 1: return "the standard output";
    case 2: return "the standard error";
    }
    return "the file open on descriptor " + std::to_string(fd) + " when the run started";
}

bool wildcard_match(std::string_view pat, std::string_view s) {
    size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
    while (i < s.size()) {
        if (p < pat.size() && (pat[p] == '?' || pat[p] == s[i])) { ++p; ++i; }
        else if (p < pat.size() && pat[p] == '*') { star = p++; mark = i; }
        else if (star != std::string_view::npos) { p = star + 1; i = ++mark; }
        else return false;
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

DirSearch::Result DirSearch::first(std::string_view pattern, std::string& name) {
    namespace fs = std::filesystem;
    matches_.clear();
    pos_ = 0;
    std::string pat(pattern);
    size_t slash = pat.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : pat.substr(0, slash + 1);
    std::string namepat = slash == std::string::npos ? pat : pat.substr(slash + 1);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return Error;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return Error;
        std::string n = it->path().filename().string();
        if (!wildcard_match(namepat, n)) continue;
        // Only a regular file (after following links) is a match: a FIFO, device, socket or
        // folder of a matching name must not be taken in place of a real data file.
        const fs::file_status st = it->status(ec);
        if (ec) ec.clear();
        else if (fs::is_regular_file(st)) matches_.push_back(n);
    }
    std::sort(matches_.begin(), matches_.end());
    return next(name);
}

DirSearch::Result DirSearch::next(std::string& name) {
    if (pos_ >= matches_.size()) return End;
    name = matches_[pos_++];
    return Found;
}

FolderLock lock_current_folder(std::string& folder, std::string& why) {
    char buf[4096];
    folder = ::getcwd(buf, sizeof buf) ? buf : ".";
    // The lock is held by an open descriptor of the folder itself, so no lock file is left
    // behind; it goes with the process, however the process ends.
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return FolderLock::Failed;
    }
    // A process that runs again in a folder it already holds (a benchmark calling the run in a
    // loop) keeps its lock: a second descriptor of its own would be refused as another run.
    static std::vector<std::pair<dev_t, ino_t>> held;
    static pid_t holder = 0;
    if (holder != ::getpid()) held.clear();  // a forked child holds nothing of its own
    holder = ::getpid();
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (known && std::find(held.begin(), held.end(), std::make_pair(st.st_dev, st.st_ino)) != held.end()) {
        ::close(fd);
        return FolderLock::Taken;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // kept open until the process ends
        if (known) held.emplace_back(st.st_dev, st.st_ino);
        return FolderLock::Taken;
    }
    const int e = errno;
    ::close(fd);
    why = std::strerror(e);
    return e == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::Unsupported;
}

void open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is fd itself, the lower ones being open.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void console_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void error_line(std::string_view text) {
    // Names in the text may hold any byte but "/": control bytes are shown escaped.
    const std::string shown = printable(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void process_exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

void user_notice(std::string_view text, std::string_view caption) {
    std::string line(caption);
    if (!line.empty()) line += ": ";
    line += text;
    error_line(line);
}

}  // namespace zyr

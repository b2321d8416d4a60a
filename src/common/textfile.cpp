#include "common/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zyr {

static std::string file_system_name(std::string_view name) {
    size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ') ++b;
    while (e > b && name[e - 1] == ' ') --e;
    return std::string(name.substr(b, e - b));
}

// Every text file open at this moment, so that those left open at the end of the run are
// still written out and checked.
// It is never freed: files of static storage close after the other statics are gone.
static std::set<TextFile*>& open_files() {
    static auto* files = new std::set<TextFile*>;
    return *files;
}

static bool g_file_failure = false;

void record_file_failure(const std::string& what) {
    g_file_failure = true;
    error_line("ZYR_NH: " + what);
}

bool file_failure_recorded() { return g_file_failure; }

static bool g_input_protected = false;
static dev_t g_input_dev = 0;
static ino_t g_input_ino = 0;

void protect_input(std::FILE* input) {
    struct stat st;
    g_input_protected = input && ::fstat(::fileno(input), &st) == 0;
    if (g_input_protected) {
        g_input_dev = st.st_dev;
        g_input_ino = st.st_ino;
    }
}

void forget_protected_input() { g_input_protected = false; }

bool protected_input_is(dev_t dev, ino_t ino) {
    return g_input_protected && g_input_dev == dev && g_input_ino == ino;
}

static bool same_as_input(const struct stat& st) {
    return g_input_protected && st.st_dev == g_input_dev && st.st_ino == g_input_ino;
}

// Opens a file for writing and empties it, unless it is the input being processed. The open
// does not block (a FIFO without a reader is refused); only a regular file is emptied, so a
// link to a device writes to the device as before.
static std::FILE* open_for_replace(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || same_as_input(st)) {
        ::close(fd);
        errno = EEXIST;
        return nullptr;
    }
    if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    return stream_of_descriptor(fd, "wb");
}

bool TextFile::open(std::string_view name, Mode mode) {
    close();
    failed_ = false;
    failure_.clear();
    // An empty name goes to the system too, so that the reason of the failure is its own.
    name_ = file_system_name(name);
    switch (mode) {
    case Mode::MustExist:
        // Only a regular file is read: a folder, FIFO, device or socket cannot be opened.
        f_ = open_regular_file(name_, &failure_);
        reading_ = true;
        break;
    case Mode::Replace:
        f_ = open_for_replace(name_);
        if (!f_) failure_ = std::strerror(errno);
        reading_ = false;
        break;
    case Mode::CreateOrOpen:
        f_ = open_regular_file(name_, &failure_);
        reading_ = true;
        if (!f_) {
            // Only a name that does not exist yet is created; anything else that could not be
            // read (a folder, FIFO, device, unreadable file) is not opened at all.
            struct stat st;
            if (::lstat(name_.c_str(), &st) == 0) return false;
            f_ = open_for_replace(name_);
            if (!f_) failure_ = std::strerror(errno);
            reading_ = false;
        }
        break;
    }
    if (f_) open_files().insert(this);
    return f_ != nullptr;
}

void TextFile::write_failed() {
    if (failed_) return;
    failed_ = true;
    record_file_failure("cannot write " + name_ + ": " + std::strerror(errno));
}

void TextFile::write(std::string_view record) {
    if (!f_) return;
    if (reading_) {
        // A write on a file open for reading starts it over, as a sequential write does.
        std::fclose(f_);
        open_files().erase(this);
        f_ = open_for_replace(name_);
        reading_ = false;
        if (!f_) {
            write_failed();
            return;
        }
        open_files().insert(this);
    }
    // An empty record may have no data pointer at all.
    bool ok = record.empty() || std::fwrite(record.data(), 1, record.size(), f_) == record.size();
    ok = std::fputc('\n', f_) != EOF && ok;
    if (!ok) write_failed();
}

bool TextFile::flush() {
    if (!f_ || reading_) return true;
    if (std::fflush(f_) == 0) return true;
    write_failed();
    return false;
}

bool TextFile::read_line(std::string& line, bool* cut, std::string* whole) {
    line.clear();
    if (cut) *cut = false;
    if (whole) whole->clear();
    if (!f_ || !reading_) return false;
    int ch = std::getc(f_);
    if (ch == EOF) return false;
    size_t total = 0;
    int pending_cr = 0;  // a CR past the kept text counts only when a later character follows
    while (ch != EOF && ch != '\n') {
        if (total < size_t(kLineLength) + 1) line.push_back(char(ch));
        else if (cut && pending_cr) *cut = true;
        if (whole && total < size_t(kPathLength) + 2) whole->push_back(char(ch));
        if (cut && total >= size_t(kLineLength) && ch != ' ' && ch != '\r') *cut = true;
        pending_cr = total >= size_t(kLineLength) && ch == '\r';
        ++total;
        ch = std::getc(f_);
    }
    // One trailing CR belongs to the line end, not to the text.
    if (total <= size_t(kLineLength) + 1 && !line.empty() && line.back() == '\r' && total == line.size())
        line.pop_back();
    if (line.size() > size_t(kLineLength)) line.resize(kLineLength);
    if (whole && total == whole->size() && !whole->empty() && whole->back() == '\r') whole->pop_back();
    if (whole && whole->size() > size_t(kPathLength) + 1) whole->resize(size_t(kPathLength) + 1);
    return true;
}

void TextFile::close() {
    if (!f_) return;
    if (!reading_) flush();
    if (std::fclose(f_) != 0 && !reading_) write_failed();
    f_ = nullptr;
    open_files().erase(this);
}

bool TextFile::close_delete(std::string* why) {
    if (!f_) return true;
    std::fclose(f_);
    f_ = nullptr;
    open_files().erase(this);
    if (::unlink(name_.c_str()) == 0 || errno == ENOENT) return true;
    if (why) *why = std::strerror(errno);
    return false;
}

void close_all_text_files() {
    while (!open_files().empty()) (*open_files().begin())->close();
}

TextFile& run_log() {
    static TextFile log;
    return log;
}

TextFile& output_file() {
    static TextFile out;
    return out;
}

TextFile& mfd_message_file() {
    static TextFile mfd;
    return mfd;
}

}  // namespace zyr

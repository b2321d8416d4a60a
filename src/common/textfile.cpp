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
static std::string g_input_name;

void protect_input(std::FILE* input, const std::string& name) {
    struct stat st;
    g_input_protected = input && ::fstat(::fileno(input), &st) == 0;
    if (g_input_protected) {
        g_input_dev = st.st_dev;
        g_input_ino = st.st_ino;
        g_input_name = name;
    }
}

void forget_protected_input() { g_input_protected = false; }

bool protected_input_is(dev_t dev, ino_t ino) {
    return g_input_protected && g_input_dev == dev && g_input_ino == ino;
}

// Opens the file for writing and empties it. The open does not block (a FIFO without a
// reader is refused). Links are followed, and an existing FIFO or file is opened, only as the
// system's rule for shared folders allows (open_following_links); a fresh file is made new, no
// link followed. Only a regular file is emptied, so a link to a character device
// (/dev/null, a terminal) writes to the device as before; a block device keeps what is
// written and is refused. A regular file is first compared with the input being processed,
// with every file open for writing and with the files open when the run started (the
// standard streams among them): a link may lead to one of them by any way (a link to
// /dev/fd/N among them, or a link changed while the run goes on), and emptying it would lose
// it. Such a file is closed untouched, and failure_ names the other one.
bool TextFile::open_writing(bool fresh) {
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    struct stat st;
    const int fd = fresh ? ::open(name_.c_str(), flags | O_EXCL | O_NOFOLLOW, 0666)
                         : open_following_links(name_, flags, st, failure_);
    if (fd < 0) {
        if (fresh) failure_ = std::strerror(errno);
        return false;
    }
    if (fresh && ::fstat(fd, &st) != 0) {
        failure_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    regular_ = S_ISREG(st.st_mode);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    if (S_ISBLK(st.st_mode)) failure_ = "it is a block device";
    if (regular_) {
        if (protected_input_is(dev_, ino_)) failure_ = "it is also the input file " + g_input_name + ", which the run is reading";
        for (const TextFile* other : open_files()) {
            if (!failure_.empty()) break;
            if (other != this && other->f_ && !other->reading_ && other->regular_ && other->dev_ == dev_ &&
                other->ino_ == ino_)
                failure_ = "it is also " + other->name_ + ", which the run is writing";
        }
        for (const StartingFile& start : starting_files()) {
            if (!failure_.empty()) break;
            if (start.dev == dev_ && start.ino == ino_) failure_ = "it is also " + starting_file_name(start.fd);
        }
    }
    if (!failure_.empty()) {
        ::close(fd);
        return false;
    }
    if (regular_ && ::ftruncate(fd, 0) != 0) {
        failure_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    f_ = stream_of_descriptor(fd, "wb");
    if (!f_) failure_ = std::strerror(errno);
    return f_ != nullptr;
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
    case Mode::New:
        reading_ = false;
        open_writing(mode == Mode::New);
        break;
    case Mode::CreateOrOpen:
        f_ = open_regular_file(name_, &failure_);
        reading_ = true;
        if (!f_) {
            // Only a name that does not exist yet is created; anything else that could not be
            // read (a folder, FIFO, device, unreadable file) is not opened at all.
            struct stat st;
            if (::lstat(name_.c_str(), &st) == 0) return false;
            failure_.clear();
            reading_ = false;
            open_writing(false);
        }
        break;
    }
    if (f_) open_files().insert(this);
    return f_ != nullptr;
}

void TextFile::write_failed(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    record_file_failure("cannot write " + name_ + ": " + reason);
}

void TextFile::write(std::string_view record) {
    if (!f_) return;
    if (reading_) {
        // A write on a file open for reading starts it over, as a sequential write does.
        std::fclose(f_);
        f_ = nullptr;
        open_files().erase(this);
        reading_ = false;
        failure_.clear();
        if (!open_writing(false)) {
            write_failed(failure_);
            return;
        }
        open_files().insert(this);
    }
    // An empty record may have no data pointer at all.
    bool ok = record.empty() || std::fwrite(record.data(), 1, record.size(), f_) == record.size();
    ok = std::fputc('\n', f_) != EOF && ok;
    if (!ok) write_failed(std::strerror(errno));
}

bool TextFile::flush() {
    if (!f_ || reading_) return true;
    if (std::fflush(f_) == 0) return true;
    write_failed(std::strerror(errno));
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
    if (std::fclose(f_) != 0 && !reading_) write_failed(std::strerror(errno));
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

#include "common/textfile.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/platform.h"

namespace zyr {

static std::string file_system_name(std::string_view name) {
    size_t b = 0, e = name.size();
    while (b < e && name[b] == ' ') ++b;
    while (e > b && name[e - 1] == ' ') --e;
    return std::string(name.substr(b, e - b));
}

bool TextFile::open(std::string_view name, Mode mode) {
    close();
    name_ = file_system_name(name);
    if (name_.empty()) return false;
    switch (mode) {
    case Mode::MustExist:
        // Only a regular file is read: a folder, FIFO, device or socket cannot be opened.
        f_ = open_regular_file(name_);
        reading_ = true;
        break;
    case Mode::Replace:
        f_ = std::fopen(name_.c_str(), "wb");
        reading_ = false;
        break;
    case Mode::CreateOrOpen:
        f_ = open_regular_file(name_);
        reading_ = true;
        if (!f_) {
            // Only a name that does not exist yet is created; anything else that could not be
            // read (a folder, FIFO, device, unreadable file) is not opened at all.
            struct stat st;
            if (::lstat(name_.c_str(), &st) == 0) return false;
            f_ = std::fopen(name_.c_str(), "wb");
            reading_ = false;
        }
        break;
    }
    return f_ != nullptr;
}

void TextFile::write(std::string_view record) {
    if (!f_) return;
    if (reading_) {
        // A write on a file open for reading starts it over, as a sequential write does.
        f_ = std::freopen(name_.c_str(), "wb", f_);
        reading_ = false;
        if (!f_) return;
    }
    // An empty record may have no data pointer at all.
    if (!record.empty()) std::fwrite(record.data(), 1, record.size(), f_);
    std::fputc('\n', f_);
}

bool TextFile::read_line(std::string& line) {
    line.clear();
    if (!f_ || !reading_) return false;
    int ch = std::getc(f_);
    if (ch == EOF) return false;
    size_t total = 0;
    while (ch != EOF && ch != '\n') {
        if (total < size_t(kLineLength) + 1) line.push_back(char(ch));
        ++total;
        ch = std::getc(f_);
    }
    // One trailing CR belongs to the line end, not to the text.
    if (total <= size_t(kLineLength) + 1 && !line.empty() && line.back() == '\r' && total == line.size())
        line.pop_back();
    if (line.size() > size_t(kLineLength)) line.resize(kLineLength);
    return true;
}

void TextFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void TextFile::close_delete() {
    if (f_) {
        std::fclose(f_);
        f_ = nullptr;
        std::remove(name_.c_str());
    }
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

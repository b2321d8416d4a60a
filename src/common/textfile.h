// Sequential text files, one record per line, as the program's numbered channels used them.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "common/fformat.h"

namespace zyr {

class TextFile {
public:
    enum class Mode {
        MustExist,     // read an existing file; open() fails when it does not exist
        Replace,       // write, replacing any earlier file of that name
        CreateOrOpen,  // read from the start when it exists, else create it; a write starts over
        New,           // write a file made new by this open, never through a link: a name
                       // that exists (file, folder or link) is not opened
    };

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() { close(); }

    // Opens the file by name (leading and trailing blanks removed). Returns true on success.
    bool open(std::string_view name, Mode mode);
    bool is_open() const { return f_ != nullptr; }
    std::FILE* stream() const { return f_; }
    const std::string& name() const { return name_; }
    // Why the last open() failed: the failing call's reason, that the file is not a regular
    // one, or (opened for writing) that it is the input, another file open for writing, a file
    // open when the run started (the standard output, say), a block device, or a link, FIFO or
    // file another user left in a shared folder.
    const std::string& open_failure() const { return failure_; }

    // Writes one record ("\n" appended). A record holding '\n' writes several lines.
    void write(std::string_view record);
    template <class... A>
    void writef(std::string_view layout, const A&... a) { write(fmt(layout, a...)); }
    // Writes an empty record.
    void blank() { write(std::string_view()); }

    // Reads the next line: at most 256 characters are kept (the rest of a longer line is
    // skipped), one trailing "\r" is removed. Returns false at the end of the file. With cut
    // given, it tells whether anything but blanks was skipped. With whole given, it receives
    // the line as written, to at most kPathLength + 1 characters (more than any file name).
    bool read_line(std::string& line, bool* cut = nullptr, std::string* whole = nullptr);

    // Closes the file; a write the close cannot complete counts as a failed write.
    void close();
    // Closes and deletes the file. False when the name stays (a folder closed to writing):
    // why, when given, then receives the system's reason.
    bool close_delete(std::string* why = nullptr);
    // Writes out what is buffered; false (and the failure recorded) when that fails.
    bool flush();

private:
    bool open_writing(bool fresh);
    void write_failed(const std::string& reason);

    std::FILE* f_ = nullptr;
    std::string name_;
    std::string failure_;
    bool reading_ = false;
    bool failed_ = false;  // a write of this file failed; reported once
    // The file open for writing, when it is a regular one: no other name may write it.
    bool regular_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// A file that fails to be written, or a file the run must write that cannot be created, is
// recorded: one line on standard error names it, and the run ends with status 1. Returns
// nothing; the run goes on where it can.
void record_file_failure(const std::string& what);
bool file_failure_recorded();
// Flushes and closes every text file still open; failures are recorded.
void close_all_text_files();

// Identity of the input file being processed, and its name: no file is opened for writing
// over it, by whatever name or link. Cleared by forget_protected_input().
void protect_input(std::FILE* input, const std::string& name);
void forget_protected_input();
// True when the protected input is the file of this device and inode.
bool protected_input_is(dev_t dev, ino_t ino);

// Longest line the program keeps from a text file.
constexpr int kLineLength = 256;

// The run log "ZYR_INVERSION.LOG", written by every subsystem.
TextFile& run_log();
// The output file of the current input file: the session echo, then the inversion section.
TextFile& output_file();
// The geospace message file "MFD_MESSAGE.LOG" of the current input file.
TextFile& mfd_message_file();

}  // namespace zyr

// What the operating system provides to the program: arguments, the current folder, path
// parts, file and folder tests, wildcard search, the console and the process status.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "common/ftext.h"

namespace zyr {

// Command line, recorded once by main().
void set_arguments(int argc, char** argv);
int argument_count();
// Argument i (1-based), cut or blank-filled to 256 characters.
void get_argument(int i, FText<256>& arg);
// Argument i (1-based) whole; "" when there is none.
std::string argument_text(int i);

// Current folder, blank-filled; returns its length, or 0 (text all blanks) when it does not
// fit in 100 characters or cannot be found.
int current_folder(FText<100>& dir);

// Splits a path into drive (two blanks: Linux paths have none), directory (with its closing
// "/"), name and extension (with its leading period). Returns the length of the path.
int split_path(std::string_view path, FText<2>& drive, FText<256>& dir, FText<256>& name,
               FText<10>& ext);

bool file_exists(std::string_view name);

// Opens a file for reading only when it is a regular file (after following links): a FIFO,
// a device, a socket or a folder would block, spin or read as endless data. The open itself
// never blocks. Returns nullptr when the file is missing, unreadable or not a regular file;
// why (when given) then says which: the failing call's reason, or kNotRegular.
std::FILE* open_regular_file(const std::string& name, std::string* why = nullptr);
constexpr const char* kNotRegular = "not a regular file";
// A stream over a descriptor opened non-blocking: blocking again for the reads and writes
// that follow. Closes the descriptor and returns nullptr when no stream can be made.
std::FILE* stream_of_descriptor(int fd, const char* mode);
bool folder_exists(std::string_view name);

// The system's own rule for a folder that is sticky and writable by others (such as /tmp): a
// symbolic link there is followed, and an existing FIFO or regular file there is opened to
// write, only when it belongs to the user who runs or to the folder's owner. Another user may
// leave there a link the user could not have made, a file they read, or a FIFO nobody reads.
bool shared_folder_allows(uid_t owner, mode_t folder_mode, uid_t folder_owner);
// The same rule for an existing file opened to write there: only a FIFO or a regular file is
// bound by it.
bool shared_folder_allows_writing(const struct stat& file, mode_t folder_mode, uid_t folder_owner);
// The end of a line naming a file that rule refuses: " that another user left in the shared
// folder " and the folder (dir) by its real path.
std::string left_in_shared_folder(const std::string& dir);
// What a file that rule refuses is called in such a line: "a FIFO" or "a file".
const char* kind_left_in_shared_folder(mode_t mode);
// Whether the links in a folder name open files rather than paths: those of /proc
// (/dev/fd/N, /proc/self/fd/N, /proc/N/cwd and the like), whose text may lead to no file (a
// deleted one).
bool links_name_open_files(const std::string& dir);
// Where the file a link of /proc holds (held: a stat through the link) lies: the path the
// link's text names, when that path still leads to the file (leads). Otherwise why says what
// could not be examined: the text (text "" when it cannot be read) or its path.
struct HeldPath {
    std::string text;
    bool leads = false;
    std::string why;
};
HeldPath held_path(const std::string& link, const struct stat& held);
// The rule for shared folders for a file held through a link of /proc whose path does not lead
// to it (at): where it lies cannot be told, so an existing FIFO or regular file is written only
// when it is the user's own (a pipe, like a device, keeps nothing). "" when it is allowed;
// otherwise what the file is and what could not be examined ("a file another user owns, whose
// path ... cannot be examined to tell whether it lies in a shared folder: ...").
std::string unplaced_file_refused(const std::string& link, const struct stat& held, const HeldPath& at);
// Opens a file by name with the given open flags (O_NOFOLLOW is added hop by hop), following
// its symbolic links one at a time as the system does, but by the rule above whatever the
// system's settings: with O_CREAT, an existing FIFO or regular file that the rule refuses is
// closed before anything is read or written (a FIFO is opened without waiting only when the
// flags hold O_NONBLOCK). A link of /proc (/dev/fd/N and the like) names the file a process
// holds: it is followed by its text where that still leads to the file, and otherwise opened
// as it stands, by the rule for a file whose folder cannot be told (unplaced_file_refused).
// Returns the descriptor, with the status of the file opened in opened, or -1 with why set.
int open_following_links(const std::string& name, int flags, struct stat& opened, std::string& why);

// A regular file open on a descriptor when the run started: the standard input, output or
// error, or one the caller passed on (3>> audit.txt). The run writes none of them.
struct StartingFile {
    int fd;
    dev_t dev;
    ino_t ino;
};
// Records the regular files open at this moment, by descriptor: main calls it before the
// run opens any file of its own. Until then there are none.
void record_starting_files();
const std::vector<StartingFile>& starting_files();
// How a line names a starting file: "the standard output", "the file open on descriptor 3
// when the run started".
std::string starting_file_name(int fd);

// Directory search by a wildcard pattern ("*" and "?" in the name part only), in name order.
// Only regular files (after following links) match.
class DirSearch {
public:
    enum Result { Found = 0, End = 1, Error = -1 };
    Result first(std::string_view pattern, std::string& name);
    Result next(std::string& name);

private:
    std::vector<std::string> matches_;
    size_t pos_ = 0;
};
bool wildcard_match(std::string_view pattern, std::string_view name);

// Takes an exclusive lock on the current folder for the rest of the process, so that two
// runs never write the same session files at once; it never waits. Gives the folder's name,
// and for any result but Taken the reason.
enum class FolderLock {
    Taken,
    HeldElsewhere,  // another process holds it
    Failed,         // the folder cannot be opened (a folder without read permission)
    Unsupported,    // the file system has no locks
};
FolderLock lock_current_folder(std::string& folder, std::string& why);

// Opens /dev/null on each of the descriptors 0-2 that is closed, so that no file the run
// opens becomes standard input, output or error.
void open_closed_standard_streams();

// One line on the console (standard output).
void console_line(std::string_view text);
// One line on the standard error stream; control bytes in it are shown escaped (printable).
void error_line(std::string_view text);
// Ends the process with a status; open files are flushed and kept.
[[noreturn]] void process_exit(int status);
// Non-blocking notice to the user: one line on standard error; the run goes on.
void user_notice(std::string_view text, std::string_view caption);

}  // namespace zyr

// What the operating system provides to the program: arguments, the current folder, path
// parts, file and folder tests, wildcard search, the console and the process status.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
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

// The system's own rule for a symbolic link in a folder that is sticky and writable by others
// (such as /tmp): such a link is followed only when it belongs to the user who runs or to the
// folder's owner. Another user may leave a link there that the user could not have made.
bool link_may_be_followed(uid_t link_owner, mode_t folder_mode, uid_t folder_owner);
// The end of a line naming a link that rule does not follow: " that another user left in the
// shared folder " and the folder (dir) by its real path.
std::string left_in_shared_folder(const std::string& dir);
// Opens a file by name with the given open flags (O_NOFOLLOW is added hop by hop), following
// its symbolic links one at a time as the system does, but by the rule above whatever the
// system's settings. The links of /proc (/dev/fd/N and the like) name open files, not paths,
// and are left to the system. Returns the descriptor, or -1 with why set.
int open_following_links(const std::string& name, int flags, std::string& why);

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

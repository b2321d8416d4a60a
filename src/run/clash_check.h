// The check before the start: every file the run writes must be a file of its own, and none
// may be an input, FILELIST.TMP, a geospace data file or a file open when the run started,
// nor be reached through a link, nor be a FIFO or file, that another user left in a shared
// folder. A run that fails it writes nothing.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace zyr {

// An input as the check found it: the file it names, when it could be opened for reading.
struct CheckedInput {
    bool found = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string written_over;  // the first file the run writes that would destroy it; "" when none
};

struct ClashCheck {
    std::string stop;                 // the line that stops the run; "" when it may start
    std::vector<CheckedInput> inputs;  // one per name given, in the same order
};

// Given: the inputs' file-system names in the order processed ("" for a name that names no
// file), whether they come from FILELIST.TMP, and the geospace data folder ("" when none).
// Returned: the line that stops the run, and what was found of each input. Outside a
// wildcard run an input that a written file would destroy is not a reason to stop: it is
// refused at its turn (written_over), unless it is the run log, replaced before it is read.
ClashCheck clash_before_the_start(const std::vector<std::string>& inputs, bool wildcard,
                                  const std::string& geospace_dir);

}  // namespace zyr

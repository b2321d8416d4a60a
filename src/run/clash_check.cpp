#include "run/clash_check.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/session_files.h"
#include "run/output_names.h"

namespace zyr {
namespace {

// A file's identity as text: its device and inode.
std::string id_text(dev_t dev, ino_t ino) { return std::to_string(dev) + ":" + std::to_string(ino); }

// A name's folder as written ("." when it has none) and its last part.
std::pair<std::string, std::string> split_last(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {".", name};
    return {slash == 0 ? std::string("/") : name.substr(0, slash), name.substr(slash + 1)};
}

// The folders of the names checked, each asked of the system once: the inputs of a list
// mostly share one, and so do the files written next to them.
class Folders {
public:
    // Where a name lives: its folder as the system resolves it (device and inode) and its
    // last part as written, not followed. "" when its folder is no folder: nothing can be
    // created there.
    std::string entry(const std::string& name) {
        const auto [dir, part] = split_last(name);
        const auto [it, fresh] = ids_.try_emplace(dir);
        if (fresh) {
            struct stat st;
            if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) it->second = id_text(st.st_dev, st.st_ino);
        }
        return it->second.empty() ? std::string() : "e" + it->second + "/" + part;
    }

private:
    std::unordered_map<std::string, std::string> ids_;
};

// What a name reaches when it is opened: the entries of its chain of symbolic links, its own
// first, and the file at the end of the chain when there is one. A dangling link creates the
// file it points to, so a name that names no file yet reaches where it would be created.
struct Reach {
    std::vector<std::string> entries;
    bool exists = false;  // the end of the chain exists; st holds its status
    bool usable = true;   // false: a loop, a link too long, or a folder that is not there
    struct stat st {};
};

Reach reach(const std::string& name, Folders& folders) {
    Reach r;
    std::string p = name;
    for (int hop = 0; hop <= 40; ++hop) {  // the system gives up after 40 links too
        std::string e = folders.entry(p);
        if (e.empty()) break;
        r.entries.push_back(std::move(e));
        if (::lstat(p.c_str(), &r.st) != 0) {
            r.usable = errno == ENOENT;
            return r;
        }
        if (!S_ISLNK(r.st.st_mode)) {
            r.exists = true;
            return r;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) break;
        const std::string t(target, size_t(n));
        p = t[0] == '/' ? t : split_last(p).first + "/" + t;
    }
    r.usable = false;
    return r;
}

std::string inode_key(dev_t dev, ino_t ino) {
    std::string key = "i";
    return key += id_text(dev, ino);
}

// One name the run writes. A name written through (the .OUT, the session files, the
// listings) is the file it reaches: it clashes with any name that reaches that file or
// passes through one of its links. A name removed before it is written (.PRO, .POS, .FDL)
// is only the name: a link there is removed, never followed, so only the same name in the
// same folder meets it.
struct Written {
    std::string name;
    std::vector<std::string> keys;
    std::string geospace_file;  // the geospace data file it is a link to; "" when none
};

// The geospace data folder resolved, with its closing "/"; "" when there is none.
std::string resolved_folder(const std::string& dir) {
    if (dir.empty() || dir.find('\0') != std::string::npos) return "";
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) return "";
    std::string r(real);
    std::free(real);
    struct stat st;
    if (::stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return r == "/" ? r : r + "/";
}

Written written_through(const std::string& name, Folders& folders, const std::string& geo_real,
                        const std::string& geo_given) {
    Written w{name, {}, {}};
    const Reach r = reach(name, folders);
    // A name that cannot be opened writes nothing (its failure is named when it is written);
    // a device such as /dev/null or a folder keeps nothing that a second name could lose.
    if (!r.usable || (r.exists && !S_ISREG(r.st.st_mode))) return w;
    w.keys = r.entries;
    if (r.exists) w.keys.push_back(inode_key(r.st.st_dev, r.st.st_ino));
    // A link into the geospace data folder would replace a data file of a later run.
    if (r.exists && r.entries.size() > 1 && !geo_real.empty()) {
        if (char* real = ::realpath(name.c_str(), nullptr)) {
            const std::string file(real);
            std::free(real);
            if (file.compare(0, geo_real.size(), geo_real) == 0) {
                std::string given = geo_given;
                while (given.size() > 1 && given.back() == '/') given.pop_back();
                w.geospace_file = (given == "/" ? given : given + "/") + file.substr(geo_real.size());
            }
        }
    }
    return w;
}

Written removed_first(const std::string& name, Folders& folders) {
    Written w{name, {}, {}};
    std::string e = folders.entry(name);
    if (!e.empty()) w.keys.push_back(std::move(e));
    return w;
}

}  // namespace

ClashCheck clash_before_the_start(const std::vector<std::string>& inputs, bool wildcard,
                                  const std::string& geospace_dir) {
    ClashCheck out;
    out.inputs.resize(inputs.size());
    Folders folders;
    const std::string geo_real = resolved_folder(geospace_dir);

    // The inputs that can be opened, by the file each names. One open per name: a list of
    // names that name no file costs one system call each.
    for (size_t k = 0; k < inputs.size(); ++k) {
        if (inputs[k].empty()) continue;
        const int fd = ::open(inputs[k].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            out.inputs[k].found = true;
            out.inputs[k].dev = st.st_dev;
            out.inputs[k].ino = st.st_ino;
        }
        ::close(fd);
    }

    // The names written, in the order the run first writes them: the session files, then
    // each input's own files. One file listed twice, by any spelling, writes its files again:
    // a name of the same input, kind and place is checked once.
    std::vector<Written> written;
    for (const char* name : kSessionFiles) written.push_back(written_through(name, folders, geo_real, geospace_dir));
    std::unordered_set<std::string> seen;
    for (size_t k = 0; k < inputs.size(); ++k) {
        if (!out.inputs[k].found) continue;
        const std::string owner = id_text(out.inputs[k].dev, out.inputs[k].ino);
        for (const InputOutput which : kInputOutputs) {
            const std::string name = input_output_name(inputs[k], which);
            if (!seen.insert(owner + "|" + std::to_string(int(which)) + "|" + folders.entry(name)).second) continue;
            written.push_back(which == InputOutput::Out ? written_through(name, folders, geo_real, geospace_dir)
                                                        : removed_first(name, folders));
        }
    }

    std::unordered_map<std::string, size_t> first_at;  // key -> the first name written there
    std::string twice, geospace;
    for (size_t i = 0; i < written.size(); ++i) {
        for (const std::string& key : written[i].keys) {
            const auto [first, fresh] = first_at.emplace(key, i);
            if (!fresh && first->second != i && twice.empty())
                twice = "ZYR_NH: the run would write both " + written[first->second].name + " and " +
                        written[i].name + ", which are one file; the run does not start";
        }
        if (geospace.empty() && !written[i].geospace_file.empty())
            geospace = "ZYR_NH: the run would write " + written[i].name + ", a link to the geospace data file " +
                       written[i].geospace_file + "; the run does not start";
    }
    // The first name written that reaches the file (inode_key, "" when unknown), or passes
    // through a link, of a name.
    const auto hit_of = [&](const std::string& name, const std::string& inode) -> const Written* {
        std::vector<std::string> keys = reach(name, folders).entries;
        if (!inode.empty()) keys.push_back(inode);
        const Written* hit = nullptr;
        for (const auto& key : keys) {
            const auto at = first_at.find(key);
            if (at != first_at.end() && (!hit || &written[at->second] < hit)) hit = &written[at->second];
        }
        return hit;
    };

    for (size_t k = 0; k < inputs.size(); ++k) {
        CheckedInput& in = out.inputs[k];
        if (!in.found) continue;
        const Written* hit = hit_of(inputs[k], inode_key(in.dev, in.ino));
        if (!hit) continue;
        if (hit->name == kRunLogName) {
            out.stop = "ZYR_NH: the input file " + inputs[k] +
                       " is the run log ZYR_INVERSION.LOG, which the run replaces; the run does not start";
            return out;
        }
        // In a list each file's processing writes over any other; a single input is refused
        // at its turn, after the run log is open to say so.
        if (wildcard) {
            out.stop = "ZYR_NH: the input file " + inputs[k] + " is also a file the run writes (" + hit->name +
                       "); the run does not start";
            return out;
        }
        in.written_over = hit->name;
    }
    if (!twice.empty()) {
        out.stop = twice;
        return out;
    }
    if (wildcard) {
        struct stat st;
        const Written* hit = hit_of(kFileListName, ::stat(kFileListName, &st) == 0 ? inode_key(st.st_dev, st.st_ino) : "");
        if (hit) {
            out.stop = std::string("ZYR_NH: the file list ") + kFileListName + " is also a file the run writes (" +
                       hit->name + "); the run does not start";
            return out;
        }
    }
    out.stop = geospace;
    return out;
}

}  // namespace zyr

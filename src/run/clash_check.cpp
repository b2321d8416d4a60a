#include "run/clash_check.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "common/session_files.h"
#include "geospace/file_discovery.h"
#include "platform/platform.h"
#include "run/output_names.h"

namespace zyr {
namespace {

// A file's identity: its device and inode.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};
struct FileIdHash {
    size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(uint64_t(id.ino) * 31u + uint64_t(id.dev)); }
};
FileId id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// A name's folder as written ("." when it has none) and its last part.
std::pair<std::string, std::string> split_last(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return {".", name};
    return {slash == 0 ? std::string("/") : name.substr(0, slash), name.substr(slash + 1)};
}

// The folders of the names checked, each asked of the system once: the inputs of a list
// mostly share one, and so do the files written next to them. A folder is known by a small
// number, the same for every text that resolves to it; 0 is no folder.
class Folders {
public:
    struct Info {
        FileId id;
        mode_t mode;
        uid_t owner;
    };
    uint32_t id(const std::string& dir) {
        const auto [it, fresh] = by_text_.try_emplace(dir, 0);
        if (!fresh) return it->second;
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
        const auto [at, added] = by_file_.try_emplace(id_of(st), uint32_t(texts_.size() + 1));
        if (added) {
            texts_.push_back(dir);
            info_.push_back({id_of(st), st.st_mode, st.st_uid});
        }
        return it->second = at->second;
    }
    // The text the folder was first asked by.
    const std::string& text(uint32_t id) const { return texts_[id - 1]; }
    const Info& info(uint32_t id) const { return info_[id - 1]; }

private:
    std::unordered_map<std::string, uint32_t> by_text_;
    std::unordered_map<FileId, uint32_t, FileIdHash> by_file_;
    std::vector<std::string> texts_;
    std::vector<Info> info_;
};

// Keys as short byte strings: an entry is its folder's number and its last part as written
// (not followed); a file is its device and inode.
void entry_key(std::string& key, uint32_t folder, std::string_view part) {
    key.assign(1, 'e');
    key.append(reinterpret_cast<const char*>(&folder), sizeof folder);
    key.append(part);
}
void file_key(std::string& key, FileId id) {
    key.assign(1, 'i');
    key.append(reinterpret_cast<const char*>(&id.dev), sizeof id.dev);
    key.append(reinterpret_cast<const char*>(&id.ino), sizeof id.ino);
}

// Every key of the names written, with the first name written there. A list of many inputs
// gives four keys each: they are kept end to end in one text, found through an open table,
// so that a key costs its length and a few numbers.
class KeyTable {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t find(std::string_view key) const {
        if (slots_.empty()) return kNone;
        const uint32_t h = hash(key);
        for (size_t s = h & mask(); slots_[s] != 0; s = (s + 1) & mask()) {
            const Record& r = records_[slots_[s] - 1];
            if (r.hash == h && std::string_view(text_).substr(r.at, r.size) == key) return r.owner;
        }
        return kNone;
    }
    // Adds the key for owner when it is not there yet; returns the owner it then holds.
    uint32_t add(std::string_view key, uint32_t owner) {
        if ((records_.size() + 1) * 2 > slots_.size()) grow();
        const uint32_t h = hash(key);
        size_t s = h & mask();
        for (; slots_[s] != 0; s = (s + 1) & mask()) {
            const Record& r = records_[slots_[s] - 1];
            if (r.hash == h && std::string_view(text_).substr(r.at, r.size) == key) return r.owner;
        }
        records_.push_back({text_.size(), uint32_t(key.size()), h, owner});
        text_.append(key);
        slots_[s] = uint32_t(records_.size());
        return owner;
    }

private:
    struct Record {
        size_t at;
        uint32_t size, hash, owner;
    };
    static uint32_t hash(std::string_view key) { return uint32_t(std::hash<std::string_view>()(key)); }
    size_t mask() const { return slots_.size() - 1; }
    void grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
        for (uint32_t i = 0; i < records_.size(); ++i) {
            size_t s = records_[i].hash & mask();
            while (slots_[s] != 0) s = (s + 1) & mask();
            slots_[s] = i + 1;
        }
    }

    std::string text_;
    std::vector<Record> records_;
    std::vector<uint32_t> slots_;  // record number + 1; 0 is free
};

// What a name reaches when it is opened: the entries of its chain of symbolic links, its own
// first, and the file at the end of the chain when there is one. A dangling link creates the
// file it points to, so a name that names no file yet reaches where it would be created. A
// name the run removes before it writes anything (removed) is absent then: a chain through it
// ends there, where the run will have made its own file. A link of /proc (/dev/fd/3,
// /proc/N/cwd) names the file a process holds: the chain goes on by the link's text where that
// still leads to the file, and otherwise ends at the file itself, whose folder is not known.
struct Reach {
    std::vector<uint32_t> folders;  // of each entry, in order
    std::vector<std::string> parts;
    std::string path;     // the last entry as the chain names it (when the end is known)
    bool exists = false;  // the end of the chain exists; st holds its status
    bool usable = true;   // false: a loop, a link too long, or a folder that is not there
    int foreign = -1;     // the first entry that is a link another user left in a shared folder
    std::string foreign_path;
    bool held = false;  // the end is a file held through a link of /proc whose path does not lead to it
    HeldPath at;        // then where that path fails
    struct stat st {};
};

template <class Removed>
Reach reach(const std::string& name, Folders& folders, const Removed& removed) {
    Reach r;
    std::string& p = r.path;  // the entry at hand, and the last one once the walk ends
    p = name;
    for (int hop = 0; hop <= 40; ++hop) {  // the system gives up after 40 links too
        auto [dir, part] = split_last(p);
        const uint32_t folder = folders.id(dir);
        if (folder == 0) break;
        r.folders.push_back(folder);
        r.parts.push_back(std::move(part));
        if (hop > 0 && removed(folder, r.parts.back())) return r;
        if (::lstat(p.c_str(), &r.st) != 0) {
            r.usable = errno == ENOENT;
            return r;
        }
        if (!S_ISLNK(r.st.st_mode)) {
            r.exists = true;
            return r;
        }
        const Folders::Info& in = folders.info(folder);
        if (r.foreign < 0 && !shared_folder_allows(r.st.st_uid, in.mode, in.owner)) {
            r.foreign = hop;
            r.foreign_path = p;
        }
        if (links_name_open_files(dir)) {
            struct stat held;
            if (::stat(p.c_str(), &held) != 0) break;
            HeldPath at = held_path(p, held);
            if (at.leads) {
                p = std::move(at.text);
                continue;
            }
            r.st = held;
            r.exists = r.held = true;
            r.at = std::move(at);
            return r;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) break;
        const std::string t(target, size_t(n));
        p = t[0] == '/' || dir == "." ? t : dir + "/" + t;
    }
    r.usable = false;
    return r;
}

// The geospace data as the file discovery finds it: the data folder, its month folders
// (named exactly YYYY-MM) and in them the Dst month files and the ACE files, each known by
// the file the system resolves it to. Listed once, and only when a name written is a link or
// a second name of its file: no other name can reach the data. An entry the listing names but
// the user may not examine (a link into another user's private folder, or any entry of a
// folder that can be read but not searched) is passed over and the first one kept: a link may
// pass through a folder the user cannot search and come out at the file behind that entry, by
// another path, so no link or second name can be told apart from the data then.
class GeospaceData {
public:
    struct Folder {
        std::string name;
        std::string month;  // YYYY-MM; "" for the data folder itself
    };

    explicit GeospaceData(std::string given) : given_(std::move(given)) {
        while (given_.size() > 1 && given_.back() == '/') given_.pop_back();
    }

    // The first of the folders that could not be listed ("" when none), and why.
    const std::string& unlisted() {
        list();
        return unlisted_;
    }
    const std::string& unlisted_why() const { return unlisted_why_; }
    // The first entry that could not be examined ("" when none), and why.
    const std::string& unexamined() {
        list();
        return unexamined_;
    }
    const std::string& unexamined_why() const { return unexamined_why_; }
    // The data folder or the month folder that is this folder; nullptr when it is none.
    const Folder* folder(FileId id) {
        list();
        const auto at = folders_.find(id);
        return at == folders_.end() ? nullptr : &at->second;
    }
    // The name of the data file that is this file; "" when it is none.
    std::string data_file(FileId id) {
        list();
        const auto at = files_.find(id);
        return at == files_.end() ? std::string() : at->second;
    }

private:
    void list() {
        if (listed_) return;
        listed_ = true;
        if (given_.empty() || given_.find('\0') != std::string::npos) return;
        struct stat st;
        if (::stat(given_.c_str(), &st) != 0) {
            // A folder the run cannot reach has no data it reads; one it may not look into
            // may still hold data another name reaches.
            if (errno == EACCES) {
                unlisted_ = given_;
                unlisted_why_ = std::strerror(errno);
            }
            return;
        }
        if (!S_ISDIR(st.st_mode)) return;
        folders_.emplace(id_of(st), Folder{given_, ""});
        const std::string root = given_ == "/" ? given_ : given_ + "/";
        std::vector<std::string> months;
        if (!names_in(given_, months)) return;
        for (const std::string& month : months) {
            if (!is_month_folder_name(month)) continue;
            const std::string dir = root + month;
            if (::stat(dir.c_str(), &st) != 0) {
                pass_over(dir);
                continue;
            }
            if (!S_ISDIR(st.st_mode)) continue;
            folders_.emplace(id_of(st), Folder{dir, month});
            std::vector<std::string> names;
            if (!names_in(dir, names)) return;
            for (const std::string& name : names) {
                if (!is_data_file_name(month, name)) continue;
                const std::string file = dir + "/" + name;
                if (::stat(file.c_str(), &st) == 0) {
                    if (S_ISREG(st.st_mode)) files_.emplace(id_of(st), file);
                } else {
                    pass_over(file);
                }
            }
        }
    }
    // An entry that could not be looked at: one that is not there (a dangling link, say) holds
    // nothing; one the user may not examine is kept when it is the first.
    void pass_over(const std::string& entry) {
        if (errno != EACCES || !unexamined_.empty()) return;
        unexamined_ = entry;
        unexamined_why_ = std::strerror(errno);
    }
    // The names in a folder, in name order (so that the entry a line names is the same on
    // every file system); false, with the folder named in unlisted_, when it cannot be listed.
    bool names_in(const std::string& dir, std::vector<std::string>& names) {
        DIR* d = ::opendir(dir.c_str());
        if (!d) {
            unlisted_ = dir;
            unlisted_why_ = std::strerror(errno);
            return false;
        }
        while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
        std::sort(names.begin(), names.end());
        return true;
    }

    std::string given_;
    bool listed_ = false;
    std::string unlisted_, unlisted_why_, unexamined_, unexamined_why_;
    std::unordered_map<FileId, Folder, FileIdHash> folders_;
    std::unordered_map<FileId, std::string, FileIdHash> files_;
};

// Why a name written through, as it reaches (r), would write into the geospace data. Only a
// second name of a file can reach the data: a symbolic link (linked; a chain through a link of
// /proc too) or a file with other names. Such a name may not lead to a month folder or the
// data folder, nor reach a data file, nor dangle to a data file's name (it would make a new
// data file): that is known (the line in known). Any other file there is written as anywhere
// else; but when a folder of the data cannot be listed, or an entry of it examined, no second
// name can be told apart from the data (the line in untold).
struct GeospaceRefusal {
    std::string known, untold;
};
GeospaceRefusal geospace_refusal(const std::string& name, const Reach& r, Folders& folders, GeospaceData& geospace) {
    GeospaceRefusal out;
    const bool linked = r.folders.size() > 1;
    if (!linked && !(r.exists && r.st.st_nlink > 1)) return out;
    const std::string head = "ZYR_NH: the run would write " + name, tail = "; the run does not start";
    if (r.exists && S_ISDIR(r.st.st_mode)) {
        if (const GeospaceData::Folder* f = geospace.folder(id_of(r.st)))
            out.known = head + ", a link to the geospace data folder " + f->name + tail;
    } else if (r.exists) {
        const std::string data = geospace.data_file(id_of(r.st));
        if (!data.empty())
            out.known = head + (linked ? ", a link to" : ", a hard link to") + " the geospace data file " + data + tail;
    } else {
        for (size_t e = 1; e < r.folders.size() && out.known.empty(); ++e) {
            const GeospaceData::Folder* f = geospace.folder(folders.info(r.folders[e]).id);
            if (f && !f->month.empty() && is_data_file_name(f->month, r.parts[e]))
                out.known = head + ", a link into the geospace data folder " + f->name + tail;
        }
    }
    if (!out.known.empty()) return out;
    const std::string as = linked ? ", a link," : ", a hard link,";
    if (!geospace.unlisted().empty())
        out.untold = head + as + " but cannot list the geospace data folder " + geospace.unlisted() +
                     " to tell whether it leads to the data: " + geospace.unlisted_why() + tail;
    else if (!geospace.unexamined().empty())
        out.untold = head + as + " but cannot examine the geospace entry " + geospace.unexamined() +
                     " to tell whether it leads to the data: " + geospace.unexamined_why() + tail;
    return out;
}

// One name the run writes: a session file (input kNoInput) or a file named after an input.
constexpr uint32_t kNoInput = UINT32_MAX;
struct Written {
    uint32_t input;
    uint32_t which;  // the session file's place in kSessionFiles, or the InputOutput
};

}  // namespace

ClashCheck clash_before_the_start(const std::vector<std::string>& inputs, bool wildcard,
                                  const std::string& geospace_dir) {
    ClashCheck out;
    out.inputs.resize(inputs.size());
    Folders folders;
    GeospaceData geospace(geospace_dir);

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

    std::vector<Written> written;
    const auto name_of = [&](const Written& w) {
        return w.input == kNoInput ? std::string(kSessionFiles[w.which])
                                   : input_output_name(inputs[w.input], InputOutput(w.which));
    };

    // The names every input found has removed before anything is written there (its .PRO,
    // .POS and .FDL), known by the input's own folder and name: listed only when a chain
    // passes through a name with such an extension.
    KeyTable input_at;
    bool inputs_listed = false;
    std::string input_key;
    const auto removed = [&](uint32_t folder, std::string_view part) {
        constexpr size_t kExt = 4;  // ".PRO"
        if (part.size() <= kExt) return false;
        const std::string_view ext = part.substr(part.size() - kExt);
        if (ext != ".PRO" && ext != ".POS" && ext != ".FDL") return false;
        if (!inputs_listed) {
            inputs_listed = true;
            for (uint32_t k = 0; k < inputs.size(); ++k) {
                if (!out.inputs[k].found) continue;
                const auto [dir, name] = split_last(inputs[k]);
                if (const uint32_t at = folders.id(dir)) {
                    entry_key(input_key, at, name);
                    input_at.add(input_key, k);
                }
            }
        }
        entry_key(input_key, folder, part.substr(0, part.size() - kExt));
        return input_at.find(input_key) != KeyTable::kNone;
    };

    KeyTable first_at;  // key -> the first name written there
    std::string key, twice, refused;
    // The lines of names that may write where the run cannot tell (an incomplete geospace
    // listing, a held file whose folder is not known), by name: each stops the run unless a
    // fault that is known is named first.
    struct Untold {
        uint32_t written;
        std::string line;
    };
    std::vector<Untold> untold;
    // A file open when the run started (the standard error redirected to an .OUT, say) is the
    // caller's: a name written that is one of them is refused.
    const std::vector<StartingFile>& starting = starting_files();
    const auto refuse_if_starting = [&](const std::string& name, const struct stat& st) {
        if (!refused.empty() || !S_ISREG(st.st_mode)) return;
        for (const StartingFile& f : starting)
            if (f.dev == st.st_dev && f.ino == st.st_ino) {
                refused = "ZYR_NH: the run would write " + name + ": it is also " + starting_file_name(f.fd) +
                          "; the run does not start";
                return;
            }
    };
    // Adds the keys of the name written last; the first key already held by another name
    // makes the two one file.
    const auto add_key = [&](const std::string& k) {
        const uint32_t i = uint32_t(written.size() - 1);
        const uint32_t first = first_at.add(k, i);
        if (first != i && twice.empty())
            twice = "ZYR_NH: the run would write both " + name_of(written[first]) + " and " + name_of(written[i]) +
                    ", which are one file; the run does not start";
    };
    // A name written through (the .OUT, the session files, the listings) is the file it
    // reaches: it clashes with any name that reaches that file or passes through one of its
    // links. It may not pass through a link that another user left in a shared folder, nor
    // reach a FIFO or file another user left in one, nor a file open when the run started,
    // nor lead into the geospace data (geospace_refusal).
    const auto add_written_through = [&](const std::string& name) {
        const Reach r = reach(name, folders, removed);
        if (r.foreign >= 0 && refused.empty()) {
            const std::string& dir = folders.text(r.folders[size_t(r.foreign)]);
            refused = "ZYR_NH: the run would write " + name +
                      (r.foreign == 0 ? std::string(", a link") : " through " + r.foreign_path + ", a link") +
                      left_in_shared_folder(dir) + "; the run does not start";
        }
        // A name that cannot be opened writes nothing (its failure is named when it is
        // written); a device such as /dev/null, a pipe or a folder keeps nothing that a second
        // name could lose, but for the folders of the geospace data.
        if (!r.usable) return;
        if (r.exists && refused.empty()) {
            const size_t end = r.folders.size() - 1;
            const std::string leads = end == 0 ? std::string(", ") : ", which leads to " + r.path + ", ";
            if (r.held) {
                const std::string unplaced = unplaced_file_refused(r.path, r.st, r.at);
                if (!unplaced.empty())
                    untold.push_back({uint32_t(written.size() - 1),
                                      "ZYR_NH: the run would write " + name + leads + unplaced + "; the run does not start"});
            } else {
                const Folders::Info& in = folders.info(r.folders[end]);
                const std::string& dir = folders.text(r.folders[end]);
                if (!shared_folder_allows_writing(r.st, in.mode, in.owner))
                    refused = "ZYR_NH: the run would write " + name + leads + kind_left_in_shared_folder(r.st.st_mode) +
                              left_in_shared_folder(dir) + "; the run does not start";
            }
            refuse_if_starting(name, r.st);
        }
        if (!r.exists || S_ISREG(r.st.st_mode)) {
            for (size_t e = 0; e < r.folders.size(); ++e) {
                entry_key(key, r.folders[e], r.parts[e]);
                add_key(key);
            }
            if (r.exists) {
                file_key(key, id_of(r.st));
                add_key(key);
            }
        } else if (!S_ISDIR(r.st.st_mode)) {
            return;
        }
        if (!refused.empty()) return;
        GeospaceRefusal g = geospace_refusal(name, r, folders, geospace);
        refused = std::move(g.known);
        if (!g.untold.empty()) untold.push_back({uint32_t(written.size() - 1), std::move(g.untold)});
    };

    // The names written, in the order the run first writes them: the session files, then
    // each input's own files.
    for (uint32_t s = 0; s < std::size(kSessionFiles); ++s) {
        written.push_back({kNoInput, s});
        add_written_through(kSessionFiles[s]);
    }
    for (uint32_t k = 0; k < inputs.size(); ++k) {
        if (!out.inputs[k].found) continue;
        // One file listed twice, by any spelling, writes its files again: the names of an
        // input found before in the same place are checked once. Its .PRO, a name of the
        // place alone, tells: a name of the same folder and part is the same input.
        {
            const auto [dir, part] = split_last(input_output_name(inputs[k], InputOutput::Profile));
            entry_key(key, folders.id(dir), part);
            const uint32_t before = first_at.find(key);
            if (before != KeyTable::kNone && written[before].input != kNoInput &&
                written[before].which == uint32_t(InputOutput::Profile)) {
                const CheckedInput& earlier = out.inputs[written[before].input];
                if (earlier.dev == out.inputs[k].dev && earlier.ino == out.inputs[k].ino) continue;
            }
        }
        for (const InputOutput which : kInputOutputs) {
            written.push_back({k, uint32_t(which)});
            if (which == InputOutput::Out) {
                add_written_through(input_output_name(inputs[k], which));
                continue;
            }
            // A name removed before it is written (.PRO, .POS, .FDL) is only the name: a link
            // there is removed, never followed, so only the same name in the same folder
            // meets it. Removed, a file open when the run started would be lost: the name is
            // looked at where such a file lies on the folder's device.
            const std::string name = input_output_name(inputs[k], which);
            const auto [dir, part] = split_last(name);
            if (const uint32_t folder = folders.id(dir)) {
                entry_key(key, folder, part);
                add_key(key);
                const dev_t device = folders.info(folder).id.dev;
                struct stat st;
                if (refused.empty() &&
                    std::any_of(starting.begin(), starting.end(), [&](const StartingFile& f) { return f.dev == device; }) &&
                    ::lstat(name.c_str(), &st) == 0)
                    refuse_if_starting(name, st);
            }
        }
    }

    // The first name written that reaches the file (when known), or passes through a link,
    // of a name.
    const auto hit_of = [&](const std::string& name, const FileId* file) -> uint32_t {
        const Reach r = reach(name, folders, removed);
        uint32_t hit = KeyTable::kNone;
        for (size_t e = 0; e < r.folders.size(); ++e) {
            entry_key(key, r.folders[e], r.parts[e]);
            hit = std::min(hit, first_at.find(key));
        }
        if (file) {
            file_key(key, *file);
            hit = std::min(hit, first_at.find(key));
        }
        return hit;
    };

    for (size_t k = 0; k < inputs.size(); ++k) {
        CheckedInput& in = out.inputs[k];
        if (!in.found) continue;
        const FileId file{in.dev, in.ino};
        const uint32_t hit = hit_of(inputs[k], &file);
        if (hit == KeyTable::kNone) continue;
        const std::string hit_name = name_of(written[hit]);
        if (hit_name == kRunLogName) {
            out.stop = "ZYR_NH: the input file " + inputs[k] +
                       " is the run log ZYR_INVERSION.LOG, which the run replaces; the run does not start";
            return out;
        }
        // In a list each file's processing writes over any other; a single input is refused
        // at its turn, after the run log is open to say so.
        if (wildcard) {
            out.stop = "ZYR_NH: the input file " + inputs[k] + " is also a file the run writes (" + hit_name +
                       "); the run does not start";
            return out;
        }
        in.written_over = hit_name;
        // That name's own fault is known: it is named at the input's turn.
        untold.erase(std::remove_if(untold.begin(), untold.end(), [&](const Untold& u) { return u.written == hit; }),
                     untold.end());
    }
    if (!twice.empty()) {
        out.stop = twice;
        return out;
    }
    if (wildcard) {
        struct stat st;
        const bool exists = ::stat(kFileListName, &st) == 0;
        const FileId file = exists ? id_of(st) : FileId{};
        const uint32_t hit = hit_of(kFileListName, exists ? &file : nullptr);
        if (hit != KeyTable::kNone) {
            out.stop = std::string("ZYR_NH: the file list ") + kFileListName + " is also a file the run writes (" +
                       name_of(written[hit]) + "); the run does not start";
            return out;
        }
    }
    out.stop = !refused.empty() || untold.empty() ? refused : untold.front().line;
    return out;
}

}  // namespace zyr

#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

// What makes a name stand for a file, whatever its spelling: the device and inode of the file
// while it exists, and the real path of its folder followed by its name, which also names a
// file that does not exist yet.
struct FileIdentity {
    std::optional<std::pair<dev_t, ino_t>> node;
    std::optional<std::string> place;
};

// The identity of the file that path names now (relative to the current folder).
FileIdentity IdentityOf(const std::string& path);

// Files known by name: whether a name stands for one of them is a few lookups, with the rule of
// SameFile, however many there are. A name keeps its place (the real path of its folder and the
// name, and where the name leads when it is a link itself), but the file under it may change: an
// editor's save or a download replaces it by a rename. So a lookup takes the identity of the name
// it is given, never of every file in the set: a node counts once the file that it was taken from
// still has it, and a place counts whatever file stands there now.
class FileSet {
public:
    void Add(const std::string& path);
    // The files may have changed. Then only a name of a file with several hard links can stand
    // for a file of the set that no place tells (a hard link to a file that replaced a listed
    // one by a rename): its next lookup takes every node again. No other lookup does.
    void Refresh() { stale_ = true; }
    // The name, as it was added, of the file that path stands for by the rule of SameFile; none
    // when it is none of them. One case that SameFile would catch escapes it: a file reached
    // through a link on the way of an added name (its folder, or the name itself) that was
    // pointed elsewhere after the name was added.
    std::optional<std::string> Find(const std::string& path) const;
    bool Contains(const std::string& path) const { return Find(path).has_value(); }
    bool Empty() const { return names_.empty(); }

private:
    using Node = std::pair<dev_t, ino_t>;
    struct NodeHash {
        size_t operator()(const Node& node) const;
    };

    // The name at index when its file still has that node; when it has not, the node is
    // forgotten, since a new file may get its number.
    bool stillHas(size_t index, const Node& node) const;
    void takeNodes() const;

    std::vector<std::string> names_;
    // Each index into names_, by its text, its places and its file's node; the first name of a
    // node or place is the one found.
    std::unordered_map<std::string, size_t> texts_;
    std::unordered_map<std::string, size_t> places_;
    mutable bool stale_ = false;
    mutable std::unordered_map<Node, size_t, NodeHash> nodes_;
};

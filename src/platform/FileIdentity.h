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

// Files known by name: whether a name stands for one of them is one lookup, with the rule of
// SameFile, however many there are. A name keeps its place (the real path of its folder and the
// name), but the file under it may change: an editor's save or a download replaces it by a
// rename. So the files' nodes are taken when a name is added and again after each Refresh.
class FileSet {
public:
    void Add(const std::string& path);
    // The files may have changed: the next lookup of a name that exists takes every node again.
    // A name that does not exist is looked up by its place alone, and nothing stands there to be
    // lost, so it needs no new nodes (their cost grows with the set).
    void Refresh() { stale_ = true; }
    // The name, as it was added, of the file that path stands for by the rule of SameFile; none
    // when it is none of them.
    std::optional<std::string> Find(const std::string& path) const;
    bool Contains(const std::string& path) const { return Find(path).has_value(); }
    bool Empty() const { return names_.empty(); }

private:
    struct NodeHash {
        size_t operator()(const std::pair<dev_t, ino_t>& node) const;
    };

    void takeNodes() const;

    std::vector<std::string> names_;
    // Each index into names_, by its text, its place and its file's node; the first name of a
    // node or place is the one found. The nodes are taken again by a lookup after a Refresh.
    std::unordered_map<std::string, size_t> texts_;
    std::unordered_map<std::string, size_t> places_;
    mutable bool stale_ = false;
    mutable std::unordered_map<std::pair<dev_t, ino_t>, size_t, NodeHash> nodes_;
};

#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <utility>

// What makes a name stand for a file, whatever its spelling: the device and inode of the file
// while it exists, and the real path of its folder followed by its name, which also names a
// file that does not exist yet.
struct FileIdentity {
    std::optional<std::pair<dev_t, ino_t>> node;
    std::optional<std::string> place;
};

// The identity of the file that path names now (relative to the current folder).
FileIdentity IdentityOf(const std::string& path);

// Files known by identity: whether a name stands for one of them is one lookup, with the rule
// of SameFile, however many there are. Each file's identity is taken when it is added.
class FileSet {
public:
    void Add(const std::string& path);
    // Whether SameFile would find path to be one of the files added.
    bool Contains(const std::string& path) const;
    bool Empty() const { return texts_.empty(); }

private:
    struct NodeHash {
        size_t operator()(const std::pair<dev_t, ino_t>& node) const;
    };

    std::unordered_set<std::string> texts_;
    std::unordered_set<std::pair<dev_t, ino_t>, NodeHash> nodes_;
    // The places of every file added, and of those that did not exist then: a name that exists
    // now is compared by place only with files that had no node to compare.
    std::unordered_set<std::string> places_;
    std::unordered_set<std::string> placesWithoutNode_;
};

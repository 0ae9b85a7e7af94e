#include "platform/FileIdentity.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// The real path (links resolved, relative to the current folder), or none.
std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

// The folder's real path, or none.
std::optional<std::string> realFolder(const std::string& path) {
    const size_t pos = path.rfind(PathDelim);
    return realPath(pos == std::string::npos ? "." : path.substr(0, pos + 1));
}

// The name within its folder, when it names an entry of that folder.
std::optional<std::string> entryName(const std::string& path) {
    std::string name = ExtractFileName(path);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

// What a name stands for now: its identity, how many names its file has, and where the name
// leads when it is a link itself (a file renamed over that link's target is still reached
// through it, under a place of its own).
struct Probe {
    FileIdentity identity;
    nlink_t links = 0;
    std::optional<std::string> target;
};

Probe probeOf(const std::string& path) {
    Probe probe;
    if (path.empty())
        return probe;
    struct stat st {};
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        probe.target = realPath(path);
        exists = ::stat(path.c_str(), &st) == 0;
    }
    if (exists) {
        probe.identity.node = std::make_pair(st.st_dev, st.st_ino);
        probe.links = st.st_nlink;
    }
    const auto name = entryName(path);
    const auto folder = name ? realFolder(path) : std::nullopt;
    if (folder)
        probe.identity.place = IncludeTrailingPathDelimiter(*folder) + *name;
    return probe;
}

} // namespace

FileIdentity IdentityOf(const std::string& path) {
    return probeOf(path).identity;
}

size_t FileSet::NodeHash::operator()(const Node& node) const {
    return std::hash<dev_t>()(node.first) * 31 + std::hash<ino_t>()(node.second);
}

void FileSet::Add(const std::string& path) {
    if (path.empty() || !texts_.emplace(path, names_.size()).second)
        return;
    names_.push_back(path);
    const size_t index = names_.size() - 1;
    const Probe probe = probeOf(path);
    if (probe.identity.node)
        nodes_.emplace(*probe.identity.node, index);
    for (const auto& place : {probe.identity.place, probe.target})
        if (place)
            places_.emplace(*place, index);
}

bool FileSet::stillHas(size_t index, const Node& node) const {
    struct stat st {};
    if (::stat(names_[index].c_str(), &st) == 0 && std::make_pair(st.st_dev, st.st_ino) == node)
        return true;
    nodes_.erase(node);
    return false;
}

// Only the nodes: a name's place follows its folder, and a folder reached through a link that
// was changed since leads the stat of the name to the file that stands there now.
void FileSet::takeNodes() const {
    nodes_.clear();
    struct stat st {};
    for (size_t index = 0; index < names_.size(); ++index)
        if (::stat(names_[index].c_str(), &st) == 0)
            nodes_.emplace(std::make_pair(st.st_dev, st.st_ino), index);
    stale_ = false;
}

std::optional<std::string> FileSet::Find(const std::string& path) const {
    if (path.empty())
        return std::nullopt;
    if (const auto text = texts_.find(path); text != texts_.end())
        return names_[text->second];
    const Probe probe = probeOf(path);
    const auto& node = probe.identity.node;
    if (node)
        if (const auto found = nodes_.find(*node); found != nodes_.end())
            if (stillHas(found->second, *node))
                return names_[found->second];
    // The place counts whatever the nodes say: a file replaced under a listed name since its
    // identity was taken is still that listed file, also where a link leads to it.
    for (const auto& place : {probe.identity.place, probe.target})
        if (place)
            if (const auto found = places_.find(*place); found != places_.end())
                return names_[found->second];
    // A file with one name stands where one of the places above is. Another name of a file
    // that has several may be a name of the set whose file was replaced by this one.
    if (node && probe.links > 1 && stale_) {
        takeNodes();
        if (const auto found = nodes_.find(*node); found != nodes_.end())
            return names_[found->second];
    }
    return std::nullopt;
}

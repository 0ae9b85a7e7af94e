#include "platform/FileIdentity.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// The folder's real path (links resolved, relative to the current folder), or none.
std::optional<std::string> realFolder(const std::string& path) {
    const size_t pos = path.rfind(PathDelim);
    const std::string folder = pos == std::string::npos ? "." : path.substr(0, pos + 1);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

// The name within its folder, when it names an entry of that folder.
std::optional<std::string> entryName(const std::string& path) {
    std::string name = ExtractFileName(path);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

} // namespace

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity identity;
    if (path.empty())
        return identity;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        identity.node = std::make_pair(st.st_dev, st.st_ino);
    const auto name = entryName(path);
    const auto folder = name ? realFolder(path) : std::nullopt;
    if (folder)
        identity.place = IncludeTrailingPathDelimiter(*folder) + *name;
    return identity;
}

size_t FileSet::NodeHash::operator()(const std::pair<dev_t, ino_t>& node) const {
    return std::hash<dev_t>()(node.first) * 31 + std::hash<ino_t>()(node.second);
}

void FileSet::Add(const std::string& path) {
    if (path.empty() || !texts_.emplace(path, names_.size()).second)
        return;
    names_.push_back(path);
    const FileIdentity identity = IdentityOf(path);
    if (identity.node)
        nodes_.emplace(*identity.node, names_.size() - 1);
    if (identity.place)
        places_.emplace(*identity.place, names_.size() - 1);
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
    const FileIdentity identity = IdentityOf(path);
    if (identity.node) {
        if (stale_)
            takeNodes();
        if (const auto node = nodes_.find(*identity.node); node != nodes_.end())
            return names_[node->second];
    }
    // The place counts whatever the nodes say: a file replaced under a listed name since its
    // identity was taken is still that listed file.
    if (identity.place)
        if (const auto place = places_.find(*identity.place); place != places_.end())
            return names_[place->second];
    return std::nullopt;
}

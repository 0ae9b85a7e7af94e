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
    if (path.empty())
        return;
    texts_.insert(path);
    const FileIdentity identity = IdentityOf(path);
    if (identity.node)
        nodes_.insert(*identity.node);
    if (identity.place) {
        places_.insert(*identity.place);
        if (!identity.node)
            placesWithoutNode_.insert(*identity.place);
    }
}

bool FileSet::Contains(const std::string& path) const {
    if (path.empty())
        return false;
    if (texts_.count(path) != 0)
        return true;
    const FileIdentity identity = IdentityOf(path);
    if (identity.node && nodes_.count(*identity.node) != 0)
        return true;
    if (!identity.place)
        return false;
    const auto& places = identity.node ? placesWithoutNode_ : places_;
    return places.count(*identity.place) != 0;
}

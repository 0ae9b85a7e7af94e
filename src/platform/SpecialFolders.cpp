#include "platform/SpecialFolders.h"

#include "platform/FileContent.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::optional<std::string> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // XDG treats relative paths in its variables as invalid.
    if (value == nullptr || value[0] != PathDelim)
        return std::nullopt;
    return std::string(value);
}

// Without its trailing delimiter, but the root stays "/": an empty folder would turn every
// path built on it into a relative one.
std::string folderOf(const std::string& path) {
    return path.size() > 1 ? ExcludeTrailingPathDelimiter(path) : path;
}

std::optional<std::string> home() {
    return absoluteEnv("HOME");
}

std::optional<std::string> configHome() {
    if (auto config = absoluteEnv("XDG_CONFIG_HOME"))
        return folderOf(*config);
    if (auto h = home())
        return IncludeTrailingPathDelimiter(*h) + ".config";
    return std::nullopt;
}

std::optional<std::string> commonConfig() {
    // A relative entry is not a folder of the list, so the first absolute one comes first.
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr ? dirs : "";
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == PathDelim)
            return folderOf(entry);
        start = end + 1;
    }
    return std::string("/etc/xdg");
}

// Reads KEY="value" from user-dirs.dirs, with "$HOME" at the start of the value expanded.
std::optional<std::string> userDir(const std::string& key, const std::string& homeDir) {
    const auto config = configHome();
    if (!config)
        return std::nullopt;
    // Read as the settings files are, so that a FIFO there cannot hold up the start; a file that
    // cannot be read names no folder, as a missing one names none.
    const std::optional<std::string> content = ReadFileContent(*config + "/user-dirs.dirs").first;
    std::optional<std::string> found;
    for (std::string line : SplitLines(content.value_or(std::string()))) {
        line = Trim(line);
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = ExcludeTrailingPathDelimiter(homeDir) + value.substr(5);
        if (!value.empty() && value[0] == PathDelim)
            found = folderOf(value);
    }
    return found;
}

std::optional<std::string> userFolder(const std::string& key, const std::string& fallback) {
    const auto h = home();
    if (!h)
        return std::nullopt;
    if (auto dir = userDir(key, *h))
        return dir;
    return IncludeTrailingPathDelimiter(*h) + fallback;
}

} // namespace

std::optional<std::string> SpecialFolderPath(int folder) {
    switch (folder) {
    case CSIDL_APPDATA:
        return configHome();
    case CSIDL_PERSONAL:
        return userFolder("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_MYVIDEO:
        return userFolder("XDG_VIDEOS_DIR", "Videos");
    case CSIDL_COMMON_APPDATA:
        return commonConfig();
    default:
        // CSIDL_COMMON_DOCUMENTS has no counterpart on Linux.
        return std::nullopt;
    }
}

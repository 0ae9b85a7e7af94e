#include "app/NameOnDisk.h"

#include "platform/StringUtils.h"
#include "ui/QtText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The name as Qt decodes it, but with a leading byte-order mark kept: QString::fromUtf8 drops
// one, and a name that differs from another only by it is another name.
std::string Decoded(const std::string& name) {
    return S(Q("/" + name)).substr(1);
}

// The entry of folder whose name is not UTF-8 and decodes to step.
std::optional<std::string> EntryDecodingTo(const std::string& folder, const std::string& step) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!IsValidUtf8(name) && Decoded(name) == step) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

std::string NameOnDisk(const std::string& path) {
    if (path.find(Replacement) == std::string::npos || Exists(path)) {
        return path;
    }
    std::string found;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string step = path.substr(at, end - at);
        std::string next = found + step;
        if (step.find(Replacement) != std::string::npos && !Exists(next)) {
            const std::optional<std::string> entry = EntryDecodingTo(found, step);
            if (!entry) {
                return path;
            }
            next = found + *entry;
        }
        found = end < path.size() ? next + "/" : next;
        at = end + 1;
    }
    return found;
}

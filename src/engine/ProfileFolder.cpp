#include "engine/ProfileFolder.h"

#include "engine/Transcoder.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

bool isProfileName(const std::string& name) {
    return name.size() > 4 && name[0] != '.' && SameText(ExtractFileExt(name), ".xml");
}

// An entry that exists, following a link, and is no folder.
bool isEntry(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

std::vector<std::string> FindProfileFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Folders are left out; every other entry is read, so that one that is no regular file
        // (a FIFO) or cannot be read is told as a file that adds no profile.
        if (isProfileName(name) && isEntry(it->path().string()))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareUnicodeText(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    for (std::string& name : names)
        name = IncludeTrailingPathDelimiter(folder) + name;
    return names;
}

void LoadProfileFiles(TTranscoder& transcoder, const std::string& folder,
                      const ProfileFileProblem& problem) {
    std::string reason;
    for (const std::string& path : FindProfileFiles(folder)) {
        transcoder.LoadProfileFile(path, reason);
        if (!reason.empty() && problem)
            problem(path, reason);
    }
}

/*
 * Splits and joins file names on the "/" delimiter and asks the file system about them. Every
 * Extract function takes the last delimiter as its split point, so a name without one has an empty
 * folder and is its own file name. The existence checks go through stat, so links are followed and
 * an empty name never exists.
 */
#include "platform/Paths.h"

#include "platform/FileIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

size_t lastDelimiter(const std::string& path) {
    return path.rfind(PathDelim);
}

} // namespace

std::string ExtractFilePath(const std::string& path) {
    const size_t pos = lastDelimiter(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

// "/a/b" gives "/a", "/f" gives "/" and "f" gives "".
std::string ExtractFileDir(const std::string& path) {
    const size_t pos = lastDelimiter(path);
    if (pos == std::string::npos)
        return {};
    // The root keeps its delimiter, as a drive root does on Windows.
    return pos == 0 ? std::string(1, PathDelim) : path.substr(0, pos);
}

std::string ExtractFileName(const std::string& path) {
    const size_t pos = lastDelimiter(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string ExtractFileExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t delim = lastDelimiter(path);
    // A dot before the last delimiter belongs to a folder: in "/a.b/c" the dot at 2 lies before
    // the delimiter at 4, so there is no extension.
    if (dot == std::string::npos || (delim != std::string::npos && dot < delim))
        return {};
    return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const std::string current = ExtractFileExt(path);
    // "/a/b.txt" with ".log" gives "/a/b.log"; a name with no extension just gets ext appended.
    return path.substr(0, path.size() - current.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == PathDelim)
        return path.substr(0, path.size() - 1);
    return path;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code ec;
    // The error is dropped: the answer comes from DirectoryExists, so a folder that already
    // existed counts as success.
    std::filesystem::create_directories(path, ec);
    return DirectoryExists(path);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    if (a.empty() || b.empty())
        return false;
    const FileIdentity first = IdentityOf(a);
    const FileIdentity second = IdentityOf(b);
    // Only a set identity of the first name can match, so two names that both failed to resolve
    // never count as the same file.
    if (first.node && first.node == second.node)
        return true;
    return first.place && first.place == second.place;
}

std::string ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the answer is empty rather than a guess.
    return ec ? std::string() : ExtractFileDir(exe.string());
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    // "/tmp//" becomes "/tmp", while "/" alone is kept.
    while (folder.size() > 1 && folder.back() == PathDelim)
        folder.pop_back();
    return folder;
}

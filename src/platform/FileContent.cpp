#include "platform/FileContent.h"

#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The failure of the system call that has just failed. A call that fails without saying why
// (a write that stores nothing) still counts as a failure.
FileError failure(const std::string& step, const std::string& path) {
    return {SystemError(errno != 0 ? errno : EIO), step + " " + path};
}

// Owns one open descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

FileError writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failure("cannot write", path);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// The open does not wait: a FIFO that no one reads fails at once (ENXIO) instead of holding the
// program until a reader comes. What opens is then written as before, waiting where it must.
FileError writeDevice(const std::string& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return failure("cannot open", path);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failure("cannot write", path);
    return writeAll(fd.get(), bytes, path);
}

FileError writeInPlace(int fd, std::string_view bytes, const std::string& path) {
    if (::ftruncate(fd, 0) != 0)
        return failure("cannot write", path);
    if (FileError error = writeAll(fd, bytes, path))
        return error;
    if (::fsync(fd) != 0)
        return failure("cannot write", path);
    return {};
}

// Writes the bytes to the new file and closes it; some file systems report a failed write only
// when the file is synced or closed.
FileError writeAndClose(Fd& fd, std::string_view bytes, const std::string& target) {
    if (FileError error = writeAll(fd.get(), bytes, target))
        return error;
    if (::fsync(fd.get()) != 0)
        return failure("cannot write", target);
    if (::close(fd.release()) != 0)
        return failure("cannot write", target);
    return {};
}

// The process's umask, read without changing it (umask(2) can only set it, which would race
// with every other thread that creates a file). A kernel that does not tell gives the usual 022.
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

// The mode of a new file: mkostemp makes it 0600 whatever the umask.
bool setNewFileMode(int fd, NewFileAccess access) {
    return access == NewFileAccess::Private || ::fchmod(fd, 0644 & ~processUmask()) == 0;
}

// Writes the bytes to a new file beside the target and renames it over the target, so a failed
// write never leaves a half-written file. The new file takes the owner, group and mode of the
// file it replaces (old), or the access asked for when there is none. kept is set, with
// nothing changed, when the new file cannot be made or cannot take the old one's owner and group.
FileError replaceFile(const std::string& target, std::string_view bytes, const struct stat* old,
                      NewFileAccess access, bool& kept) {
    kept = false;
    std::string temp = target + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        if (!old)
            return failure("cannot create", target);
        kept = true;
        return {};
    }
    if (old && (::fchown(fd.get(), old->st_uid, old->st_gid) != 0 ||
                ::fchmod(fd.get(), old->st_mode & 07777) != 0)) {
        ::unlink(temp.c_str());
        kept = true;
        return {};
    }
    if (!old && !setNewFileMode(fd.get(), access)) {
        FileError error = failure("cannot create", target);
        ::unlink(temp.c_str());
        return error;
    }
    FileError error = writeAndClose(fd, bytes, target);
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = failure("cannot replace", target);
    if (error)
        ::unlink(temp.c_str());
    return error;
}

// The file that a write to the path changes: the target of a link, else the path itself.
std::string resolved(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec))
        return path;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

// rename that fails with EEXIST instead of replacing; where the file system cannot do that in
// one step, a second link and the removal of the first do it.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    return ::unlink(from.c_str());
}

// The null device stands in for a settings file where no folder is known: it reads as empty.
bool isNullDevice(const struct stat& st) {
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat(NullDevice, &null) == 0 && S_ISCHR(null.st_mode) &&
           st.st_rdev == null.st_rdev;
}

class NotRegularFileCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file kind"; }
    std::string message(int) const override { return "Not a regular file"; }
};

// Why a file of this kind is not read: a folder says so in the system's words, as a read of
// it would.
FileError notRegularFile(const struct stat& st, const std::string& path) {
    static const NotRegularFileCategory category;
    FileError error;
    error.Code = S_ISDIR(st.st_mode) ? SystemError(EISDIR) : std::error_code(1, category);
    error.Step = "cannot read " + path;
    return error;
}

} // namespace

std::pair<std::optional<std::string>, FileError> MoveFileAside(const std::string& path,
                                                               const std::string& suffix) {
    // Enough for any number of moves a user could make, and an end for a folder that fails in
    // a way that looks like a taken name.
    constexpr int attempts = 10000;
    for (int n = 0; n < attempts; ++n) {
        const std::string aside = path + suffix + (n == 0 ? "" : "." + std::to_string(n));
        if (renameNoReplace(path, aside) == 0)
            return {aside, FileError()};
        if (errno != EEXIST)
            return {std::nullopt, failure("cannot move", path)};
    }
    errno = EEXIST;
    return {std::nullopt, failure("cannot move", path)};
}

std::pair<std::optional<std::string>, FileError> ReadFileContent(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come; O_NOCTTY
    // keeps a terminal named there from becoming the program's own.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {std::nullopt, failure("cannot open", path)};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return {std::nullopt, failure("cannot read", path)};
    if (!S_ISREG(st.st_mode) && !isNullDevice(st)) {
        // Nothing is read from it: a FIFO or a device may never end, and a folder has no text.
        return {std::nullopt, notRegularFile(st, path)};
    }
    // A regular file reads as it always did; only the open had to be kept from waiting.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {std::nullopt, failure("cannot read", path)};
    std::string content;
    // Room for the whole of a regular file at once: growing a large text step by step copies
    // it again at every step.
    if (st.st_size > 0)
        content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {std::nullopt, failure("cannot read", path)};
        if (n == 0)
            return {std::move(content), FileError()};
        content.append(buffer, static_cast<size_t>(n));
    }
}

FileError WriteFileContent(const std::string& path, std::string_view bytes, NewFileAccess access) {
    const std::string target = resolved(path);
    struct stat st {};
    bool kept = false;
    if (::stat(target.c_str(), &st) != 0)
        return replaceFile(target, bytes, nullptr, access, kept);
    if (!S_ISREG(st.st_mode))
        return writeDevice(target, bytes);
    // A file that the user made read-only, or that belongs to someone else, must not be
    // replaced behind its back just because its folder is writable.
    Fd inPlace(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (inPlace.get() < 0)
        return failure("cannot open", target);
    FileError error = replaceFile(target, bytes, &st, access, kept);
    if (!error && kept)
        error = writeInPlace(inPlace.get(), bytes, target);
    return error;
}

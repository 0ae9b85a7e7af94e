#include "FileContent.h"

#include "Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error = errno) {
    throw std::system_error(error, std::generic_category(), what + " " + path);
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

void writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write", path);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void writeDevice(const std::string& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", path);
    writeAll(fd.get(), bytes, path);
}

void writeInPlace(int fd, std::string_view bytes, const std::string& path) {
    if (::ftruncate(fd, 0) != 0)
        fail("cannot write", path);
    writeAll(fd, bytes, path);
    if (::fsync(fd) != 0)
        fail("cannot write", path);
}

// Writes the bytes to a new file beside the target and renames it over the target, so a failed
// write never leaves a half-written file. The new file takes the owner, group and mode of the
// file it replaces (old), or is private to the user when there is none. False, with nothing
// changed, when the new file cannot be made or cannot take the old one's owner and group.
bool replaceFile(const std::string& target, std::string_view bytes, const struct stat* old) {
    std::string temp = target + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        if (old)
            return false;
        fail("cannot create", target);
    }
    try {
        if (old && (::fchown(fd.get(), old->st_uid, old->st_gid) != 0 ||
                    ::fchmod(fd.get(), old->st_mode & 07777) != 0)) {
            ::unlink(temp.c_str());
            return false;
        }
        writeAll(fd.get(), bytes, target);
        if (::fsync(fd.get()) != 0)
            fail("cannot write", target);
        if (::close(fd.release()) != 0)
            fail("cannot write", target);
        if (::rename(temp.c_str(), target.c_str()) != 0)
            fail("cannot replace", target);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    return true;
}

// The file that a write to the path changes: the target of a link, else the path itself.
std::string resolved(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec))
        return path;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

} // namespace

std::optional<std::string> ReadFileContent(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("cannot open", path);
    }
    std::string content;
    // Room for the whole of a regular file at once: growing a large text step by step copies
    // it again at every step.
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read", path);
        if (n == 0)
            return content;
        content.append(buffer, static_cast<size_t>(n));
    }
}

void WriteFileContent(const std::string& path, std::string_view bytes) {
    const std::string target = resolved(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        replaceFile(target, bytes, nullptr);
        return;
    }
    if (!S_ISREG(st.st_mode))
        return writeDevice(target, bytes);
    // A file that the user made read-only, or that belongs to someone else, must not be
    // replaced behind its back just because its folder is writable.
    Fd inPlace(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (inPlace.get() < 0)
        fail("cannot open", target);
    if (!replaceFile(target, bytes, &st))
        writeInPlace(inPlace.get(), bytes, target);
}

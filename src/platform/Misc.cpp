#include "platform/Misc.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The file being written; closing it is part of the result.
class OutputFile {
public:
    explicit OutputFile(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
    ~OutputFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Fd() const { return fd_; }
    // Some file systems report a failed write only when the file is closed.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A short write is followed by one that reports why (ENOSPC); 0 would repeat forever.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool SaveAnsiTextToFile(const std::string& path, std::string_view data) {
    OutputFile file(path);
    if (file.Fd() < 0)
        return false;
    const bool written = writeAll(file.Fd(), data);
    return file.Close() && written;
}

std::string MakeValidFileName(std::string name) {
    constexpr std::string_view forbidden = "<>:\"/\\|";
    for (char& c : name) {
        if (forbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32)
            c = ';';
    }
    return name;
}

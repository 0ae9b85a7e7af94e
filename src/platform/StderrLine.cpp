#include "platform/StderrLine.h"

#include <cerrno>
#include <unistd.h>

namespace {

void appendShown(std::string& line, std::string_view part) {
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
}

} // namespace

std::string StderrLine(std::string_view what, std::string_view reason) {
    std::string line = "Korvex: ";
    appendShown(line, what);
    line += ": ";
    appendShown(line, reason);
    line += '\n';
    return line;
}

void WriteStderrLine(std::string_view what, std::string_view reason) {
    const std::string line = StderrLine(what, reason);
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // no stderr to tell: the program goes on as it would anyway
        rest.remove_prefix(static_cast<size_t>(n));
    }
}

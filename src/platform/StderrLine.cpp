#include "platform/StderrLine.h"

#include "platform/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// The length of the valid UTF-8 character that starts the text; 0 when none starts there.
size_t characterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return length <= text.size() && IsValidUtf8(text.substr(0, length)) ? length : 0;
}

// C0, DEL and C1 (U+0080 to U+009F, or a stray byte of that range, which a terminal that reads
// 8-bit controls acts on just the same) move the cursor or start an escape.
bool isControl(std::string_view character) {
    const auto first = static_cast<unsigned char>(character.front());
    if (character.size() == 1)
        return first < 0x20 || first == 0x7F || (first >= 0x80 && first <= 0x9F);
    return first == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

void appendShown(std::string& line, std::string_view part) {
    while (!part.empty()) {
        // A byte that starts no valid character stands for itself.
        const size_t length = std::max<size_t>(characterLength(part), 1);
        const std::string_view character = part.substr(0, length);
        if (isControl(character))
            line += '?';
        else
            line += character;
        part.remove_prefix(length);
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

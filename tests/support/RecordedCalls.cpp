#include "RecordedCalls.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

// Two hex digits make one byte; a lone trailing digit is dropped.
std::string unhex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Fields with no known prefix are ignored, and a line from RecordLine leaves session and pid at
// -1.
RecordedCall parse(const std::string& line) {
    RecordedCall call;
    std::istringstream fields(line);
    for (std::string field; fields >> field;) {
        const std::string value = field.substr(2);
        if (field.rfind("D:", 0) == 0)
            call.descriptors = value;
        else if (field.rfind("I:", 0) == 0)
            call.input = unhex(value);
        else if (field.rfind("S:", 0) == 0)
            call.session = std::stol(value);
        else if (field.rfind("P:", 0) == 0)
            call.pid = std::stol(value);
        else if (field.rfind("A:", 0) == 0)
            call.argv.push_back(unhex(value));
    }
    return call;
}

} // namespace

std::vector<RecordedCall> ReadRecordedCalls(const std::filesystem::path& file) {
    std::vector<RecordedCall> calls;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        calls.push_back(parse(line));
    return calls;
}

// Rereads the whole file every 20 ms, so records appended meanwhile are seen; on timeout the
// shorter list is returned.
std::vector<RecordedCall> WaitForRecordedCalls(const std::filesystem::path& file, size_t count,
                                               int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<RecordedCall> calls = ReadRecordedCalls(file);
    while (calls.size() < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        calls = ReadRecordedCalls(file);
    }
    return calls;
}

std::string RecordLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv)
        line += (line.empty() ? "A:" : " A:") + hex(arg);
    return line + '\n';
}

} // namespace testsupport

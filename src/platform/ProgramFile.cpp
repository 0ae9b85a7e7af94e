#include "platform/ProgramFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string ExecutablePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::vector<std::string> ProgramArguments() {
    // /proc/self/cmdline keeps the vector as the process was started, whatever a toolkit
    // later removes from argv.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    // Every argument ends with a NUL, an empty one too.
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        if (!first)
            arguments.emplace_back(all, start, end - start);
        first = false;
        start = end + 1;
    }
    return arguments;
}

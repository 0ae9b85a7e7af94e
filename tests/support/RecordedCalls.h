#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One start of a recording stand-in (korvex_arg_recorder), or one call to a recording fake
// service, as its record file holds it.
struct RecordedCall {
    std::string descriptors; // the open descriptors, comma-separated ("0,1,2")
    std::string input;       // what standard input was connected to
    long session = -1;       // the id of its session
    long pid = -1;           // its process id
    std::vector<std::string> argv;
};

// Every record of the file, in the order written; none when the file is missing.
std::vector<RecordedCall> ReadRecordedCalls(const std::filesystem::path& file);

// The records once the file holds at least count of them, or what it holds after timeoutMs.
// The stand-ins are started detached, so their records come some time after the start.
std::vector<RecordedCall> WaitForRecordedCalls(const std::filesystem::path& file, size_t count,
                                               int timeoutMs = 10000);

// The record line for argv alone, as the fake services write it.
std::string RecordLine(const std::vector<std::string>& argv);

} // namespace testsupport

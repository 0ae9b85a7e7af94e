#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

// A program that the desktop runs for the user (an opener, the mail composer), whose end the
// program learns of without waiting for it. It is started from argv[0] (a path, not searched on
// PATH) with argv, in a session of its own, with the null device for its standard input, output
// and error, and with no other descriptor and no signal setting of ours. Move-only. One that has
// not ended when its WatchedProgram goes is reaped in the background (ChildReaper.h), so no
// zombie is left; one that outlives the program is left to run.
class WatchedProgram {
public:
    // On failure the WatchedProgram is empty; a program that cannot be executed fails here too.
    static std::pair<WatchedProgram, std::error_code> Start(const std::vector<std::string>& argv);

    WatchedProgram() = default;
    WatchedProgram(WatchedProgram&& other) noexcept;
    WatchedProgram& operator=(WatchedProgram&& other) noexcept;
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;
    ~WatchedProgram();

    bool Running() const { return pid_ > 0; }

    // Readable once the program has ended; -1 where the system gives no such descriptor (a
    // kernel before 5.3, a sandbox's filter), and the caller then asks Ended from time to time.
    int EndDescriptor() const { return endDescriptor_; }

    // Its exit status, or 128 + the signal that ended it, once it has ended, and -1 when that
    // cannot be had; empty while it runs. Never blocks; the first answer is kept.
    std::optional<int> Ended();

private:
    void release() noexcept;

    pid_t pid_ = -1;
    int endDescriptor_ = -1;
    std::optional<int> status_;
};

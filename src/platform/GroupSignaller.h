#pragma once

#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

// Gives a signal to every process of a process group, once in each program that the process
// runs: to the processes there now, to a process that joins the group later once the process
// that started it no longer runs, and once more to a process that has started another program
// since it had the signal. An interpreter that catches the signal passes its handler on to a
// child that it forks, until the child starts its command, and the signal that reaches the child
// in between is lost at that start; one that ends on the stop may have forked a command in its
// last instant. ffmpeg, on the other hand, takes a second SIGINT as a request to break off its
// output file. What a process that has outlived the signal starts after it (a script's trap that
// cleans up) is its answer to the signal, and runs undisturbed.
//
// The group's leader must stay unreaped while the group is served, so that its id cannot name
// another group meanwhile.
class GroupSignaller {
public:
    GroupSignaller(pid_t group, int signal) noexcept : group_(group), signal_(signal) {}

    // Signals the processes of the group that have not had the signal in the program that they
    // run now. An error when the group had processes and none of them could be signalled.
    std::error_code SignalNewcomers() noexcept;
    // Whether a process of the group ran at the last call.
    bool GroupRan() const noexcept { return ran_; }

private:
    // A process that had the signal, and the program it ran then.
    struct Reached {
        pid_t pid = 0;
        unsigned long long startTime = 0;
        unsigned long long argStart = 0;
        std::string program;
        bool seen = false;
    };

    std::error_code signalNewcomers();
    std::error_code signalGroupAtOnce();

    pid_t group_;
    int signal_;
    std::vector<Reached> reached_;
    bool called_ = false;
    bool ran_ = true;
    // Without a process table the group gets the signal as a whole, and only once.
    bool signalledAtOnce_ = false;
};

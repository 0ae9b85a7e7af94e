#pragma once

#include "platform/JobTree.h"

#include <system_error>
#include <vector>

// Gives a signal to every process of a job (JobTree.h), once in each program that the process
// runs: to the processes there now, each after its parent, and later to a process that comes
// into the job without having had it. An interpreter that traps the signal must have it before
// it sees its command end on it, hence the parents first.
//
// A process is recorded as it was at the moment of its signal: its start, its program file and
// where its arguments lie. One that was still a fork's copy of its parent then (an interpreter
// about to start a command, which keeps the parent's handler until that start and loses the
// signal there) gets the signal again once it runs its program; one that already ran its own
// program never does, whatever it starts later. ffmpeg takes a second SIGINT as a request to
// break off its output file. A process that a job's process starts after it outlived the signal
// (a trap's clean-up) is its answer to the signal and gets none while the process that started it
// runs, nor do the processes that it starts in turn.
//
// Where the system does not list children, the job's process group gets the signal as a whole,
// once, and stands for the job.
class JobSignaller {
public:
    // rootSignal (0 for none) goes to the job's root right after its own signal, before any of
    // its descendants has had one: a root that traps the signal answers only once its command
    // has ended on it, and by then it has had both, so that its answer (an exec of its clean-up)
    // gets neither.
    JobSignaller(JobTree tree, pid_t group, int signal, int rootSignal = 0) noexcept
        : tree_(std::move(tree)), group_(group), signal_(signal), rootSignal_(rootSignal) {}

    // Signals the processes of the job that have not had the signal in the program that they
    // run now. An error when the job had processes and none of them could be signalled.
    std::error_code SignalNewcomers() noexcept;
    // Kills every process that the job has now.
    void KillAll() noexcept;
    // Whether a process of the job ran at the last call.
    bool JobRan() const noexcept { return ran_; }
    // Whether the job's group stands for it, where the system does not list children.
    bool ByGroup() const noexcept { return signalledAtOnce_; }
    pid_t Group() const noexcept { return group_; }
    // Gives the tree back, for a stop that could not reach the job.
    JobTree Tree() && { return std::move(tree_); }

private:
    // A process that had the signal, as it was at that moment.
    struct Reached {
        pid_t pid = 0;
        unsigned long long startTime = 0;
        unsigned long long argStart = 0;
        ProgramIdentity program;
        bool wasForkCopy = false;
        // The clock tick of the signal, comparable with the start times.
        unsigned long long signalledAt = 0;
        bool seen = false;
    };

    std::error_code signalNewcomers();
    std::error_code signalGroupAtOnce();
    // Signals one member; the record of it as it was when it had the signal.
    std::error_code signalMember(const ProcessStat& member, Reached& record);
    enum class Newcomer { Signal, Undecided };
    Newcomer classify(const ProcessStat& member, const std::vector<ProcessStat>& members) const;

    JobTree tree_;
    pid_t group_;
    int signal_;
    int rootSignal_;
    std::vector<Reached> reached_;
    bool called_ = false;
    bool ran_ = true;
    bool signalledAtOnce_ = false;
};

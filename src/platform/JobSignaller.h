#pragma once

#include "platform/JobTree.h"
#include "platform/ProcessTree.h"

#include <memory>
#include <system_error>
#include <vector>

// What the signaller knows of the processes: the system's, or a test's table.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // The job's processes that run now, each after its parent; false where they cannot be
    // listed.
    virtual bool Look(std::vector<ProcessStat>& members) = 0;
    virtual bool Read(pid_t pid, ProcessStat& stat) = 0;
    virtual std::vector<pid_t> Children(pid_t pid) = 0;
    virtual ProgramIdentity Program(pid_t pid) = 0;
    // Signals the process that stat describes and no other (ESRCH once it has gone).
    virtual std::error_code Send(const ProcessStat& process, int signal) = 0;
    virtual std::error_code SendGroup(pid_t group, int signal) = 0;
    // Signals a child of the caller's by its id alone, which names it until it is reaped.
    virtual std::error_code SendChild(pid_t child, int signal) = 0;
    virtual bool GroupRuns(pid_t group) = 0;
};

// The system's processes below top.
std::unique_ptr<ProcessSource> SystemProcesses(pid_t top);

// Stops a job: gives its signal to every process of it once, in the program that the process
// runs, and its interpreter's signal to every interpreter of it right after that one's own, so
// that no later command of the script starts. Called again and again during the grace, it
// reaches the processes that come into the job since; KillAll ends whatever runs.
//
// Why one signal, never two and never none. Each process is known by its id and start, and gets
// at most one signal in its life. What decides is what the kernel shows of it right before the
// signal, in one read: whether it is still the copy of its parent that a fork made, and whether
// it catches or ignores the signal. A copy that catches or ignores it holds its parent's
// handler or ignoring until it starts its own program, and a signal would go to that handler
// and be lost at the start: such a copy is passed over until a look shows that it runs its own
// program, or left its handler, or has children of its own (then it is an interpreter running
// a command, not a copy about to start one), and is signalled then. Every other process, a copy
// at the default included, is signalled at once: a copy at the default ends on the signal, or,
// when it starts its program in that instant, the signal is pending across the start and the
// new program has it. A process that starts another program after its signal (a trap's exec of
// its clean-up) is not signalled again. A copy that catches the signal and never starts a
// program nor a command of its own (a subshell busy with built-in commands) is reached only by
// the kill at the end of the grace.
//
// Which processes the stop finds. The processes there at the first call, and those that a
// signalled process had as children right after its signal, are the job at the stop. A process
// that a signalled process starts later is its answer to the signal (a trap's clean-up), and is
// left alone while the process that started it runs, and so are those it starts in turn; once
// that process has ended, it is signalled as any other. Parents come before their children, so an
// interpreter that traps the signal has it before it sees its command end on it.
//
// Where the system does not list children, the job's process group gets the signal as a whole,
// once, and stands for the job.
class JobSignaller {
public:
    // interpreterSignal (0 for none) goes to the root and to every process that runs the root's
    // program (its subshells, a pipeline's loop), right after its own signal.
    JobSignaller(std::unique_ptr<ProcessSource> source, pid_t root, pid_t group, int signal,
                 int interpreterSignal) noexcept
        : source_(std::move(source)), root_(root), group_(group), signal_(signal),
          interpreterSignal_(interpreterSignal) {}

    // Signals the processes of the job that are due their signal now. An error when the job
    // had processes due and none of them could be signalled.
    std::error_code SignalNewcomers() noexcept;
    // Kills every process that the job has now.
    void KillAll() noexcept;
    // Whether a process of the job ran at the last call.
    bool JobRan() const noexcept { return ran_; }
    // Whether the job's group stands for it, where the system does not list children.
    bool ByGroup() const noexcept { return byGroup_; }
    // The root has been reaped: its id may name another process from now on.
    void RootEnded() noexcept;

private:
    // Pending: due its signal, and signalled at the first look that does not pass it over.
    enum class Fate { Pending, Signalled, LeftAlone };
    struct Known {
        pid_t pid = 0;
        unsigned long long startTime = 0;
        Fate fate = Fate::Pending;
        // The children it had right after its signal.
        std::vector<pid_t> childrenAtSignal;
        bool seen = false;
    };

    std::error_code signalNewcomers();
    std::error_code signalGroup();
    // What becomes of a process that no look has found before.
    Fate firstFate(const ProcessStat& member, const std::vector<ProcessStat>& members) const;
    bool passedOver(const ProcessStat& stat);
    // Signals it, unless a fresh read shows it to be passed over; the fate it ends with.
    Fate signalMember(const ProcessStat& member, Known& record, std::error_code& error);
    Known* find(const ProcessStat& member);

    std::unique_ptr<ProcessSource> source_;
    pid_t root_;
    pid_t group_;
    int signal_;
    int interpreterSignal_;
    ProgramIdentity interpreter_;
    std::vector<Known> known_;
    bool called_ = false;
    bool ran_ = true;
    bool byGroup_ = false;
};

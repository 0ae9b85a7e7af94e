// The rules by which a stop reaches each process of a job once, against a table of processes
// that each case changes between the looks, and in the instants that only a race would reach.
#include "platform/JobSignaller.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr unsigned long ForkCopy = 0x40;
constexpr unsigned long long InterruptBit = 1ULL << (SIGINT - 1);
constexpr ProgramIdentity Shell{1, 100};
constexpr ProgramIdentity Tool{1, 200};

struct FakeProcess {
    ProcessStat stat;
    ProgramIdentity program;
};

using Sent = std::vector<std::pair<pid_t, int>>;

// A process table under the test's hand. beforeRead runs before the signaller's fresh read of a
// process, where a race would strike.
class FakeProcesses final : public ProcessSource {
public:
    FakeProcesses(std::map<pid_t, FakeProcess>& table, Sent& sent, bool& listed,
                  std::function<void(pid_t)>& beforeRead)
        : table_(table), sent_(sent), listed_(listed), beforeRead_(beforeRead) {}

    bool Look(std::vector<ProcessStat>& members) override {
        members.clear();
        if (!listed_)
            return false;
        // Parents first: the table's ids grow down the tree in every case.
        for (const auto& [pid, process] : table_)
            members.push_back(process.stat);
        return true;
    }
    bool Read(pid_t pid, ProcessStat& stat) override {
        if (beforeRead_)
            beforeRead_(pid);
        const auto at = table_.find(pid);
        if (at == table_.end())
            return false;
        stat = at->second.stat;
        return true;
    }
    std::vector<pid_t> Children(pid_t pid) override {
        std::vector<pid_t> children;
        for (const auto& [id, process] : table_)
            if (process.stat.parent == pid)
                children.push_back(id);
        return children;
    }
    ProgramIdentity Program(pid_t pid) override {
        const auto at = table_.find(pid);
        return at == table_.end() ? ProgramIdentity{} : at->second.program;
    }
    std::error_code Send(const ProcessStat& process, int signal) override {
        const auto at = table_.find(process.pid);
        if (at == table_.end() || at->second.stat.startTime != process.startTime)
            return std::make_error_code(std::errc::no_such_process);
        sent_.emplace_back(process.pid, signal);
        return {};
    }
    std::error_code SendGroup(pid_t group, int signal) override {
        sent_.emplace_back(-group, signal);
        return {};
    }
    std::error_code SendChild(pid_t child, int signal) override {
        sent_.emplace_back(child, signal);
        return {};
    }
    bool GroupRuns(pid_t) override { return !table_.empty(); }

private:
    std::map<pid_t, FakeProcess>& table_;
    Sent& sent_;
    bool& listed_;
    std::function<void(pid_t)>& beforeRead_;
};

class JobSignallerTest : public ::testing::Test {
protected:
    static constexpr pid_t Supervisor = 1;
    static constexpr pid_t Root = 10;

    JobSignallerTest() { add(Root, Supervisor, Shell); }

    void add(pid_t pid, pid_t parent, ProgramIdentity program, unsigned long flags = 0,
             unsigned long long caught = 0, unsigned long long ignored = 0,
             unsigned long long start = 1) {
        FakeProcess process;
        process.stat.pid = pid;
        process.stat.parent = parent;
        process.stat.state = 'S';
        process.stat.flags = flags;
        process.stat.caught = caught;
        process.stat.ignored = ignored;
        process.stat.startTime = start;
        process.program = program;
        table[pid] = process;
    }
    // The process starts another program: the kernel drops its handlers and its copy flag.
    void exec(pid_t pid, ProgramIdentity program) {
        FakeProcess& process = table.at(pid);
        process.stat.flags &= ~ForkCopy;
        process.stat.caught = 0;
        process.program = program;
    }
    // The process ends; its children come to the supervisor.
    void end(pid_t pid) {
        table.erase(pid);
        for (auto& [id, process] : table)
            if (process.stat.parent == pid)
                process.stat.parent = Supervisor;
    }

    JobSignaller& signaller() {
        if (!signaller_)
            signaller_.emplace(std::make_unique<FakeProcesses>(table, sent, listed, beforeRead),
                               Root, Root, SIGINT, SIGTERM);
        return *signaller_;
    }
    Sent take() { return std::exchange(sent, {}); }

    std::map<pid_t, FakeProcess> table;
    Sent sent;
    bool listed = true;
    std::function<void(pid_t)> beforeRead;

private:
    std::optional<JobSignaller> signaller_;
};

const Sent RootOnly = {{10, SIGINT}, {10, SIGTERM}};

// How a fork copy of the interpreter holds SIGINT at the stop, and what each look then sees.
struct TCopyCase {
    const char* name;
    unsigned long long caught;
    unsigned long long ignored;
    // What the first look signals besides the root, and what the look after the copy's exec.
    Sent atTheStop;
    Sent afterItsExec;
};

void PrintTo(const TCopyCase& c, std::ostream* out) {
    *out << c.name;
}

class ForkCopyTest : public JobSignallerTest, public ::testing::WithParamInterface<TCopyCase> {};

// A copy that would lose the signal to its parent's handler or ignoring at its exec has it once
// it runs its own program; one at the default ends on it (or its program has it pending), and
// is never signalled again. The interpreter's copy is an interpreter, and gets SIGTERM too.
TEST_P(ForkCopyTest, TheCopyHasItsSignalOnceInTheProgramItRuns) {
    add(20, Root, Shell, ForkCopy, GetParam().caught, GetParam().ignored);
    signaller().SignalNewcomers();
    Sent expected = RootOnly;
    expected.insert(expected.end(), GetParam().atTheStop.begin(), GetParam().atTheStop.end());
    EXPECT_EQ(take(), expected);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent()) << "nothing changed, and nothing is due";
    exec(20, Tool);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), GetParam().afterItsExec);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent());
}

INSTANTIATE_TEST_SUITE_P(
    Dispositions, ForkCopyTest,
    ::testing::Values(TCopyCase{"Catches", InterruptBit, 0, {}, {{20, SIGINT}}},
                      TCopyCase{"Ignores", 0, InterruptBit, {}, {{20, SIGINT}}},
                      TCopyCase{"Default", 0, 0, {{20, SIGINT}, {20, SIGTERM}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy that catches the signal and has a command of its own is an interpreter at work (a
// pipeline's loop, a subshell): it has both signals at once, and its command after it.
TEST_F(JobSignallerTest, ACatchingCopyWithACommandIsAnInterpreterAtWork) {
    add(20, Root, Shell, ForkCopy, InterruptBit);
    add(30, 20, Tool);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(),
              (Sent{{10, SIGINT}, {10, SIGTERM}, {20, SIGINT}, {20, SIGTERM}, {30, SIGINT}}));
}

// A catching copy passed over at the stop that then starts a command (a subshell between two
// commands at the stop) is signalled with that command, which was started in answer to nothing.
TEST_F(JobSignallerTest, APassedOverCopyIsSignalledWithTheCommandItStarts) {
    add(20, Root, Shell, ForkCopy, InterruptBit);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), RootOnly);
    add(30, 20, Tool);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{20, SIGINT}, {20, SIGTERM}, {30, SIGINT}}));
}

// A process that starts another program after its signal (a trap that execs its clean-up) is
// not signalled again, and what it starts then is its answer.
TEST_F(JobSignallerTest, AnExecAfterTheSignalIsTheAnswerToIt) {
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), RootOnly);
    exec(Root, Tool);
    add(20, Root, Tool);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent());
}

// What a signalled process starts later is its answer (a trap's clean-up), left alone with what
// it starts in turn while that process runs; once it has ended, it is signalled as any other.
TEST_F(JobSignallerTest, ACleanUpIsLeftAloneWhileItsStarterRuns) {
    signaller().SignalNewcomers();
    take();
    add(20, Root, Shell);
    add(30, 20, Tool);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent());
    end(Root);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{20, SIGINT}, {20, SIGTERM}})) << "its own command stays its answer";
}

// A child that its parent had right after the parent's signal was there at the stop, even when
// the look that signalled the parent had not found it yet.
TEST_F(JobSignallerTest, AChildThereAtTheParentsSignalIsSignalled) {
    beforeRead = [this](pid_t pid) {
        if (pid == Root && table.count(20) == 0)
            add(20, Root, Tool);
    };
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), RootOnly);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{20, SIGINT}}));
}

// An id is a process only with its start: one that has passed to another process between the
// look and the signal is not signalled in the old one's name, and the new one is a newcomer.
TEST_F(JobSignallerTest, AnIdThatPassedOnIsANewProcess) {
    add(20, Root, Tool);
    beforeRead = [this](pid_t pid) {
        if (pid == 20 && table.at(20).stat.startTime == 1) {
            end(20);
            add(20, Supervisor, Tool, 0, 0, 0, 2);
        }
    };
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), RootOnly);
    beforeRead = nullptr;
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{20, SIGINT}}));
    // And a signalled one whose id is given again later.
    end(20);
    signaller().SignalNewcomers();
    add(20, Supervisor, Tool, 0, 0, 0, 3);
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{20, SIGINT}}));
}

// A copy read as catching the signal in the look but as having started its program in the
// fresh read right before the signal is signalled then, once.
TEST_F(JobSignallerTest, TheFreshReadDecides) {
    add(20, Root, Shell, ForkCopy, InterruptBit);
    beforeRead = [this](pid_t pid) {
        if (pid == 20)
            exec(20, Tool);
    };
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{10, SIGINT}, {10, SIGTERM}, {20, SIGINT}}));
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent());
}

// Without children lists the group stands for the job: one signal to it, the root's own after
// it, and nothing more at later calls; the kill goes to the group.
TEST_F(JobSignallerTest, WithoutChildrenListsTheGroupStandsForTheJob) {
    listed = false;
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), (Sent{{-10, SIGINT}, {10, SIGTERM}}));
    EXPECT_TRUE(signaller().ByGroup());
    signaller().SignalNewcomers();
    EXPECT_EQ(take(), Sent());
    signaller().KillAll();
    EXPECT_EQ(take(), (Sent{{-10, SIGKILL}}));
}

// The kill reaches every process there at each call, also the ones that came since.
TEST_F(JobSignallerTest, EveryKillReachesWhatRunsThen) {
    add(20, Root, Tool);
    signaller().KillAll();
    EXPECT_EQ(take(), (Sent{{10, SIGKILL}, {20, SIGKILL}}));
    add(30, 20, Tool);
    signaller().KillAll();
    EXPECT_EQ(take(), (Sent{{10, SIGKILL}, {20, SIGKILL}, {30, SIGKILL}}));
    EXPECT_TRUE(signaller().JobRan());
    table.clear();
    signaller().KillAll();
    EXPECT_FALSE(signaller().JobRan());
}

} // namespace

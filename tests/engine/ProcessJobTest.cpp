// A run's job: every process that its command starts, wherever it goes, and the stop of them all.
#include "ProcessWatch.h"
#include "TempDir.h"
#include "engine/ProcessByFfmpeg.h"
#include "platform/Process.h"
#include "platform/ProcessTree.h"
#include "platform/StopRequest.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

const std::string Helper = KORVEX_PROCESS_HELPER;

using namespace std::chrono_literals;

pid_t waitForPidFile(const std::string& file) {
    pid_t pid = 0;
    testsupport::WaitUntil(
        [&] {
            std::ifstream(file) >> pid;
            return pid > 0;
        },
        10s);
    return pid;
}

// Whether the process still runs: a zombie has ended.
bool runs(pid_t pid) {
    const std::string stat = testsupport::ProcFileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A job is followed through the children that the system lists for each process; where it lists
// none, the program falls back to the job's process group, which these tests do not cover.
#define SKIP_WITHOUT_CHILDREN_LISTS()                                                              \
    if (!ChildrenListed())                                                                         \
    GTEST_SKIP() << "this system does not list the children of a process"

bool ends(pid_t pid, std::chrono::milliseconds within = 2s) {
    return testsupport::WaitUntil([&] { return !runs(pid); }, within);
}

// Collects the output of a run that another thread looks at.
class SharedOutput : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool*) override {}
    void ProcessOutput(std::string chunk) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        text_ += chunk;
    }
    std::string Text() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// A command that a script starts so that it leaves the script's tree, its session or its
// group; `$P` stands for the file that gets its pid.
struct TEscapeCase {
    const char* name;
    const char* launch;
    bool endsOnTheSigint;
};

void PrintTo(const TEscapeCase& c, std::ostream* out) {
    *out << c.name;
}

std::string withPidFile(std::string text, const std::string& file) {
    for (size_t at; (at = text.find("$P")) != std::string::npos;)
        text.replace(at, 2, file);
    return text;
}

const char* const EscapingSleep = "sh -c 'echo $$ > $P; exec sleep 77'";

class EscapedProcessTest : public ::testing::TestWithParam<TEscapeCase> {};

// The stop reaches a process that has left the script's session, group or tree: it gets the
// SIGINT, or, where the shell has it ignore SIGINT (a command started with & without job
// control), the kill at the end of the grace, and the program's end waits for it.
TEST_P(EscapedProcessTest, TheStopReachesAProcessThatLeftTheScript) {
    SKIP_WITHOUT_CHILDREN_LISTS();
    testsupport::TempDir dir;
    const std::string pidFile = dir.str() + "/escaped";
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    runner.StopGrace = GetParam().endsOnTheSigint ? 30s : 1s;
    pid_t escaped = 0;
    std::thread stopper([&] {
        escaped = waitForPidFile(pidFile);
        testsupport::WaitUntil(
            [&] {
                return testsupport::ProcFileText("/proc/" + std::to_string(escaped) + "/cmdline")
                           .rfind("sleep", 0) == 0;
            },
            10s);
        stop.Set();
    });
    const std::string script =
        withPidFile(std::string(GetParam().launch), withPidFile(EscapingSleep, pidFile)) +
        "\nsleep 30";
    EXPECT_EQ(runner.Run({"/bin/bash", "-c", script}, false), S_OK);
    stopper.join();
    ASSERT_GT(escaped, 0);
    if (GetParam().endsOnTheSigint) {
        EXPECT_TRUE(ends(escaped)) << "the process that left the script outlived the SIGINT";
    }
    Process::AwaitStoppedJobs();
    EXPECT_FALSE(runs(escaped)) << "the program's end did not wait for the escaped process";
}

INSTANTIATE_TEST_SUITE_P(Escapes, EscapedProcessTest,
                         ::testing::Values(TEscapeCase{"ASessionOfItsOwn", "setsid $P &", false},
                                           TEscapeCase{"AGroupOfItsOwn", "set -m; $P &", true},
                                           TEscapeCase{"ItsParentEnded", "($P &)", false},
                                           TEscapeCase{"ASessionAndNoParent", "(setsid $P &)",
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A command that the script leaves running when it ends, and that writes `$P` a second later.
struct TBackgroundCase {
    const char* name;
    const char* launch;
};

void PrintTo(const TBackgroundCase& c, std::ostream* out) {
    *out << c.name;
}

class BackgroundProcessTest : public ::testing::TestWithParam<TBackgroundCase> {};

// The run ends with the last process of its job: what a background command writes is there when
// the run has ended, the script's exit code stands, and the log says why the run goes on.
TEST_P(BackgroundProcessTest, TheRunEndsWithTheLastProcessOfItsJob) {
    SKIP_WITHOUT_CHILDREN_LISTS();
    testsupport::TempDir dir;
    const std::string late = dir.str() + "/late";
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        runner.Run({"/bin/bash", "-c", withPidFile(GetParam().launch, late) + "\nexit 3"}, false),
        S_OK);
    EXPECT_TRUE(std::filesystem::exists(late)) << "the run ended before its background command";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_EQ(runner.ExitCode, 3u);
    EXPECT_NE(output.Text().find(TProcessByFfmpeg::OthersStillRunLine), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Background, BackgroundProcessTest,
    ::testing::Values(TBackgroundCase{"InTheScriptsGroup",
                                      "(sleep 1; echo late > $P) >/dev/null 2>&1 &"},
                      TBackgroundCase{"InASessionOfItsOwn",
                                      "setsid sh -c 'sleep 1; echo late > $P' >/dev/null 2>&1 &"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run needs no other process than its command to end at once, and says nothing of others.
TEST(BackgroundProcessTest, ARunWithoutOthersSaysNothingOfThem) {
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    EXPECT_EQ(runner.Run({"/bin/sh", "-c", "echo done"}, false), S_OK);
    EXPECT_EQ(output.Text(), "done\n");
}

// The stop, while the run waits for what its ended script left running, ends that too (with
// the kill at the end of the grace: the shell has a command started with & ignore SIGINT).
TEST(BackgroundProcessTest, TheStopEndsWhatTheEndedScriptLeftRunning) {
    SKIP_WITHOUT_CHILDREN_LISTS();
    testsupport::TempDir dir;
    const std::string pidFile = dir.str() + "/left";
    const std::string rootFile = dir.str() + "/root";
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    runner.StopGrace = 1s;
    pid_t left = 0;
    std::thread stopper([&] {
        left = waitForPidFile(pidFile);
        const pid_t root = waitForPidFile(rootFile);
        testsupport::WaitUntil([&] { return !runs(root); }, 10s);
        stop.Set();
    });
    EXPECT_EQ(runner.Run({"/bin/sh", "-c",
                          "(exec sleep 30) >/dev/null 2>&1 & echo $! > " + pidFile +
                              "; echo $$ > " + rootFile + "; exit 4"},
                         false),
              S_OK);
    stopper.join();
    EXPECT_EQ(runner.ExitCode, 0u) << "a stopped run reports no exit code";
    ASSERT_GT(left, 0);
    Process::AwaitStoppedJobs();
    EXPECT_FALSE(runs(left));
}

// The pending signals of a process, from its status ("ShdPnd": those sent to the process).
bool interruptPending(pid_t pid) {
    std::istringstream status(
        testsupport::ProcFileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGINT - 1))) != 0;
    return false;
}

// Each process of the job gets its SIGINT after its parent: an interpreter that traps the stop
// must have it before it sees its command end on it. The chain blocks the signal, so that the
// test sees it pending; no look may ever find a process with the signal while its parent lacks
// it.
TEST(JobOrderTest, EachProcessIsSignalledAfterItsParent) {
    SKIP_WITHOUT_CHILDREN_LISTS();
    SharedOutput output;
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    runner.StopDescriptor = stop.Descriptor();
    std::thread run([&] { runner.Run({Helper, "blocked", "3"}, false); });
    std::vector<pid_t> chain;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            std::istringstream text(output.Text());
            chain.clear();
            std::string word;
            for (pid_t pid; text >> word >> pid;)
                chain.push_back(pid);
            return chain.size() == 4;
        },
        10s));
    stop.Set();
    bool allPending = false;
    std::string disorder;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!allPending && disorder.empty() && std::chrono::steady_clock::now() < deadline) {
        std::vector<bool> pending;
        // The child before the parent: a parent signalled first cannot show up as lacking it.
        for (auto pid = chain.rbegin(); pid != chain.rend(); ++pid)
            pending.insert(pending.begin(), interruptPending(*pid));
        allPending = std::find(pending.begin(), pending.end(), false) == pending.end();
        for (size_t i = 1; i < pending.size(); ++i)
            if (pending[i] && !pending[i - 1] && runs(chain[i - 1]))
                disorder = "process " + std::to_string(i) + " had the signal before its parent";
    }
    run.join();
    EXPECT_EQ(disorder, "");
    EXPECT_TRUE(allPending) << "the stop did not reach the whole chain";
    for (const pid_t pid : chain)
        EXPECT_TRUE(ends(pid));
}

// A process whose first thread has ended shows as ended (Z) while its other threads run: it is
// still a process of the job, and gets the one SIGINT that it finishes on.
TEST(JobOrderTest, AProcessWhoseFirstThreadEndedGetsTheStop) {
    SKIP_WITHOUT_CHILDREN_LISTS();
    testsupport::TempDir dir;
    const std::string marker = dir.str() + "/interrupts";
    StopRequest stop;
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    runner.StopDescriptor = stop.Descriptor();
    runner.StopGrace = 30s;
    std::thread stopper([&] {
        testsupport::WaitUntil([&] { return output.Text().find("ready") != std::string::npos; },
                               10s);
        stop.Set();
    });
    EXPECT_EQ(
        runner.Run({"/bin/sh", "-c", "'" + Helper + "' firstthreadends '" + marker + "'"}, false),
        S_OK);
    stopper.join();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(marker); }, 10s))
        << "the process got no SIGINT";
    int interrupts = -1;
    std::ifstream(marker) >> interrupts;
    EXPECT_EQ(interrupts, 1);
}

// Exit codes of the forked tests below.
enum : int {
    StoppedInTime = 0,
    CannotRestrict = 3,
    NotRestricted = 4,
    RunTooLong = 5,
    JobTooLong = 6,
    NotOneSigint = 7
};

// A filter under which pidfd_open fails with EPERM, as older container profiles and service
// filters have it.
int refusePidfdOpen() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return CannotRestrict;
    if (::syscall(SYS_pidfd_open, ::getpid(), 0) >= 0 || errno != EPERM)
        return NotRestricted;
    return StoppedInTime;
}

// An empty /proc in a mount namespace of its own, as a system without a process table has it.
int hideTheProcessTable() {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return CannotRestrict;
    return std::filesystem::exists("/proc/self") ? NotRestricted : StoppedInTime;
}

// Restricts this process, then stops a script whose tool finishes on its SIGINT and whose next
// command would run eight seconds.
int stopRestricted(int (*restrict)()) {
    if (const int refused = restrict())
        return refused;
    StopRequest stop;
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    runner.StopDescriptor = stop.Descriptor();
    // Longer than the job may take, shorter than the tool would run.
    runner.StopGrace = 6s;
    std::thread stopper([&] {
        testsupport::WaitUntil([&] { return output.Text().find("ready") != std::string::npos; },
                               10s);
        stop.Set();
    });
    // The tool says "ready" once it runs, so the stop never comes while the interpreter forks
    // it: without a process table, the group gets the signal only once.
    const testsupport::TempDir dir;
    const std::string marker = dir.str() + "/interrupts";
    const auto start = std::chrono::steady_clock::now();
    runner.Run({"/bin/sh", "-c", "'" + Helper + "' interrupted '" + marker + "'; sleep 8"}, false);
    stopper.join();
    if (std::chrono::steady_clock::now() - start > 4s)
        return RunTooLong;
    Process::AwaitStoppedJobs();
    if (std::chrono::steady_clock::now() - start > 4s)
        return JobTooLong;
    int interrupts = -1;
    std::ifstream(marker) >> interrupts;
    return interrupts == 1 ? StoppedInTime : NotOneSigint;
}

struct TRestrictionCase {
    const char* name;
    int (*restrict)();
};

void PrintTo(const TRestrictionCase& c, std::ostream* out) {
    *out << c.name;
}

class RestrictedStopTest : public ::testing::TestWithParam<TRestrictionCase> {};

// Where pidfd_open is refused, a checked kill does its work; where there is no process table,
// the job's group gets the stop and stands for the job. Either way the stop reaches the tool at
// once, the run does not wait for the tool's own end, and the job's end is seen when it comes,
// not at the end of the grace.
TEST_P(RestrictedStopTest, TheStopReachesTheToolAndSeesItsEnd) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(stopRestricted(GetParam().restrict));
    ASSERT_GT(child, 0);
    int status = -1;
    const bool ended =
        testsupport::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20s);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the forked test hung";
    ASSERT_TRUE(WIFEXITED(status)) << "the forked test ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == CannotRestrict)
        GTEST_SKIP() << "this system does not let a process restrict itself so";
    EXPECT_NE(WEXITSTATUS(status), NotRestricted) << "the restriction did not take";
    EXPECT_NE(WEXITSTATUS(status), RunTooLong) << "the run waited for the tool's own end";
    EXPECT_NE(WEXITSTATUS(status), NotOneSigint) << "the tool did not get exactly one SIGINT";
    EXPECT_EQ(WEXITSTATUS(status), StoppedInTime) << "the stopped job ran on";
}

INSTANTIATE_TEST_SUITE_P(Restrictions, RestrictedStopTest,
                         ::testing::Values(TRestrictionCase{"PidfdOpenRefused", refusePidfdOpen},
                                           TRestrictionCase{"NoProcessTable", hideTheProcessTable}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

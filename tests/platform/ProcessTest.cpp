#include "platform/Process.h"

#include "OtherUser.h"
#include "ProcessWatch.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

const std::string Helper = KORVEX_PROCESS_HELPER;

std::string readAll(Process& child) {
    std::string out;
    char buffer[256];
    for (;;) {
        const auto [n, error] = child.Read(buffer, sizeof buffer);
        EXPECT_FALSE(error) << error.message();
        if (n == 0 || error)
            return out;
        out.append(buffer, n);
    }
}

struct Outcome {
    std::string output;
    std::uint32_t exitCode = 0;
};

Outcome run(const std::vector<std::string>& argv) {
    auto [child, error] = Process::Start(argv);
    EXPECT_EQ(error, std::error_code());
    Outcome outcome;
    outcome.output = readAll(child);
    const auto [code, waitError] = child.Wait();
    EXPECT_EQ(waitError, std::error_code());
    outcome.exitCode = code;
    EXPECT_FALSE(child.Running());
    return outcome;
}

// True once no process with this id exists any more (neither running nor a zombie).
bool vanishes(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 200; ++i) {
        struct stat st {};
        if (::stat(proc.c_str(), &st) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProcessTest, ReportsExitCodesAndSignals) {
    EXPECT_EQ(run({Helper, "exit", "3"}).exitCode, 3u);
    EXPECT_EQ(run({Helper, "exit", "0"}).exitCode, 0u);
    EXPECT_EQ(run({Helper, "signal", std::to_string(SIGSEGV)}).exitCode, 128u + SIGSEGV);
    EXPECT_EQ(run({Helper, "signal", std::to_string(SIGKILL)}).exitCode, 128u + SIGKILL);
}

TEST(ProcessTest, MixesStandardOutputAndErrorInOnePipe) {
    EXPECT_EQ(run({Helper, "stderr", "to stderr"}).output, "to stderr");
    EXPECT_EQ(run({"/bin/sh", "-c", "printf a; printf b >&2; printf c"}).output, "abc");
}

TEST(ProcessTest, MissingProgramIsAnErrorValue) {
    auto [child, error] = Process::Start({"/nonexistent/tool", "x"});
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(child.Running());
    // An empty Process reports errors too, and none of its calls touches another process.
    char buffer[8];
    EXPECT_EQ(child.Read(buffer, sizeof buffer).second, std::errc::bad_file_descriptor);
    EXPECT_EQ(child.Signal(SIGTERM), std::errc::no_such_process);
    EXPECT_EQ(child.SignalGroup(SIGTERM), std::errc::no_such_process);
    EXPECT_EQ(child.Wait().second, std::errc::no_child_process);
    EXPECT_EQ(Process::Start({}).second, std::errc::invalid_argument);
}

TEST(ProcessTest, ChildInheritsOnlyItsThreeDescriptors) {
    // A descriptor opened without close-on-exec, as foreign code might, must not leak.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    EXPECT_EQ(run({Helper, "fds"}).output, "0 1 2");
    ::close(leaky);
}

TEST(ProcessTest, ChildLeadsItsOwnGroupWithDefaultSignals) {
    ::signal(SIGINT, SIG_IGN); // ignored dispositions would otherwise survive exec
    EXPECT_EQ(run({Helper, "sigpipe"}).output, "default");
    const Outcome outcome = run({"/bin/sh", "-c", "kill -INT $$; exit 0"});
    EXPECT_EQ(outcome.exitCode, 128u + SIGINT);
    ::signal(SIGINT, SIG_DFL);

    auto [child, error] = Process::Start({"/bin/sh", "-c", "ps -o pgid= -p $$"});
    const pid_t pid = child.Pid();
    EXPECT_EQ(std::stol(readAll(child)), pid);
}

TEST(ProcessTest, MovingTransfersTheChild) {
    Process first = Process::Start({Helper, "stdout", "moved"}).first;
    const pid_t pid = first.Pid();
    Process second = std::move(first);
    EXPECT_FALSE(first.Running());
    EXPECT_EQ(second.Pid(), pid);
    Process third;
    third = std::move(second);
    EXPECT_EQ(readAll(third), "moved");
    EXPECT_EQ(third.Wait(), std::make_pair(0u, std::error_code()));
}

TEST(ProcessTest, AbandonedChildIsReapedWithoutZombie) {
    pid_t pid = 0;
    {
        Process child = Process::Start({"/bin/sh", "-c", "sleep 0.2"}).first;
        pid = child.Pid();
    }
    EXPECT_TRUE(vanishes(pid));

    Process child = Process::Start({"/bin/sh", "-c", "sleep 30"}).first;
    pid = child.Pid();
    EXPECT_EQ(child.SignalGroup(SIGTERM), std::error_code());
    child.ReapInBackground();
    EXPECT_FALSE(child.Running());
    EXPECT_TRUE(vanishes(pid));
}

int threadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// A script that does not end on the interpreter's stop signal; it says so once it ignores it.
const std::vector<std::string> Stubborn = {"/bin/sh", "-c",
                                           "trap '' TERM; echo ready; sleep 30; :"};

Process startStubborn() {
    Process child = Process::Start(Stubborn).first;
    char buffer[16];
    if (child.Running() && child.Read(buffer, sizeof buffer).first == 0)
        ADD_FAILURE() << "the stubborn child said nothing";
    return child;
}

// Gives up a child that ends at once and waits until it is reaped.
bool reapsAQuickChild() {
    Process quick = Process::Start({"/bin/sh", "-c", "exit 0"}).first;
    const pid_t pid = quick.Pid();
    quick.ReapInBackground();
    return vanishes(pid);
}

TEST(ProcessTest, ChildrenThatIgnoreTheStopHoldNoThreadEach) {
    // Whatever threads the background reaping needs exist after the first child.
    ASSERT_TRUE(reapsAQuickChild());
    const int before = threadsOfThisProcess();
    std::vector<pid_t> stubborn;
    for (int i = 0; i < 6; ++i) {
        Process child = startStubborn();
        ASSERT_TRUE(child.Running());
        stubborn.push_back(child.Pid());
        child.Signal(SIGTERM);
        child.ReapInBackground();
    }
    // A child that ends meanwhile is reaped at once all the same.
    EXPECT_TRUE(reapsAQuickChild());
    EXPECT_EQ(threadsOfThisProcess(), before);
    for (const pid_t pid : stubborn) {
        ::kill(-pid, SIGKILL);
        EXPECT_TRUE(vanishes(pid));
    }
}

// Exit codes of the child run as another user.
enum : int { Reaped = 0, LimitDoesNotBite = 3, LeftUnreaped = 4 };

int giveUpChildrenWithoutThreads() {
    Process ending = Process::Start({"/bin/sh", "-c", "sleep 0.2"}).first;
    Process stubborn = startStubborn();
    if (!ending.Running() || !stubborn.Running())
        return LeftUnreaped;
    const pid_t endingPid = ending.Pid();
    const pid_t stubbornPid = stubborn.Pid();

    rlimit old{};
    ::getrlimit(RLIMIT_NPROC, &old);
    rlimit none = old;
    none.rlim_cur = 1; // this user already runs more: no thread can be made
    ::setrlimit(RLIMIT_NPROC, &none);
    try {
        std::thread([] {}).join();
        return LimitDoesNotBite;
    } catch (const std::system_error&) {
    }
    const bool stopped = !stubborn.StopJob(SIGINT, SIGTERM, std::chrono::minutes(1));
    { Process dropped = std::move(ending); } // the destructor
    ::setrlimit(RLIMIT_NPROC, &old);
    if (!stopped)
        return LeftUnreaped;

    // The next hand-over, with threads possible again, takes the children left over along.
    ::kill(-stubbornPid, SIGKILL);
    { Process later = Process::Start({"/bin/sh", "-c", "exit 0"}).first; }
    return vanishes(endingPid) && vanishes(stubbornPid) ? Reaped : LeftUnreaped;
}

TEST(ProcessTest, NoThreadForTheReaperIsNoCrash) {
    const auto other = testsupport::FindOtherUser();
    if (!other)
        GTEST_SKIP() << "a process limit that binds needs a user other than root, and only root "
                        "can become one";
    const int result = testsupport::RunAsUser(*other, giveUpChildrenWithoutThreads);
    if (result == testsupport::SwitchFailed)
        GTEST_SKIP() << "this process cannot become another user";
    if (result == LimitDoesNotBite)
        GTEST_SKIP() << "the process limit does not stop threads here";
    EXPECT_EQ(result, Reaped) << "128 + 6 is an abort";
}

std::atomic<int> interruptions{0};

extern "C" void countInterruption(int) {
    interruptions.fetch_add(1);
}

// Whether the thread waits in poll now.
bool waitsInPoll(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    in >> number;
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// The two waits of a run, each on a child that neither prints nor ends.
struct TWaitCase {
    const char* name;
    bool (Process::*wait)(int);
};

void PrintTo(const TWaitCase& c, std::ostream* out) {
    *out << c.name;
}

class InterruptedWaitTest : public ::testing::TestWithParam<TWaitCase> {};

// A signal that the program handles interrupts the wait's poll; the wait goes on until the
// watched descriptor tells it to stop, and then says so.
TEST_P(InterruptedWaitTest, AWaitOutlastsInterruptionsAndEndsOnTheWatchedDescriptor) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countInterruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    Process child = Process::Start({"/bin/sh", "-c", "exec sleep 30"}).first;
    ASSERT_TRUE(child.Running());
    std::atomic<pid_t> waiter{0};
    std::future<bool> waited = std::async(std::launch::async, [&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        return (child.*GetParam().wait)(stop[0]);
    });
    const auto inPoll = [&] { return waiter != 0 && waitsInPoll(waiter); };
    interruptions = 0;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(testsupport::WaitUntil(inPoll, std::chrono::seconds(5)));
        ::syscall(SYS_tgkill, ::getpid(), waiter.load(), SIGUSR1);
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return interruptions >= i; }, std::chrono::seconds(5)));
    }
    ASSERT_TRUE(testsupport::WaitUntil(inPoll, std::chrono::seconds(5)));
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the wait ended on an interruption";
    ASSERT_EQ(::write(stop[1], "s", 1), 1);
    // A wait that misses the descriptor is ended by the child's end, so that the fault fails
    // the test at once.
    const bool endedInTime = waited.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!endedInTime)
        child.SignalGroup(SIGKILL);
    EXPECT_TRUE(endedInTime) << "the wait missed the watched descriptor";
    EXPECT_FALSE(waited.get());
    child.SignalGroup(SIGKILL);
    ::close(stop[0]);
    ::close(stop[1]);
    ::sigaction(SIGUSR1, &previous, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Waits, InterruptedWaitTest,
                         ::testing::Values(TWaitCase{"ForOutput", &Process::AwaitOutput},
                                           TWaitCase{"ForTheEnd", &Process::AwaitEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of a child that closed its output is seen by the wait for its end, as the stop is.
TEST(ProcessTest, TheWaitForTheEndSeesTheEndAndTheWatchedDescriptor) {
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    Process ending = Process::Start({"/bin/sh", "-c", "exec >/dev/null 2>&1; sleep 0.2"}).first;
    EXPECT_EQ(readAll(ending), "");
    EXPECT_TRUE(ending.AwaitEnd(stop[0]));
    EXPECT_EQ(ending.Wait(), std::make_pair(0u, std::error_code()));

    Process running =
        Process::Start({"/bin/sh", "-c", "exec >/dev/null 2>&1; exec sleep 30"}).first;
    EXPECT_EQ(readAll(running), "");
    ASSERT_EQ(::write(stop[1], "s", 1), 1);
    EXPECT_FALSE(running.AwaitEnd(stop[0]));
    running.SignalGroup(SIGKILL);
    ::close(stop[0]);
    ::close(stop[1]);
}

struct TStoppedGroupCase {
    const char* name;
    const char* script;
    std::chrono::milliseconds grace;
    // Whether the group outlives the stop until it is killed at the end of the grace.
    bool ignoresTheStop;
};

void PrintTo(const TStoppedGroupCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedGroupTest : public ::testing::TestWithParam<TStoppedGroupCase> {};

// The program's end waits for every stopped group: for its end, or for the kill at the end of
// its grace, and no longer.
TEST_P(StoppedGroupTest, TheEndOfTheProgramWaitsForTheStoppedGroup) {
    const TStoppedGroupCase& c = GetParam();
    Process child = Process::Start({"/bin/sh", "-c", c.script}).first;
    char buffer[16];
    ASSERT_GT(child.Read(buffer, sizeof buffer).first, 0u) << "the script said nothing";
    const pid_t group = child.Pid();
    const auto stoppedAt = std::chrono::steady_clock::now();
    ASSERT_EQ(child.StopJob(SIGINT, SIGTERM, c.grace), std::error_code());
    EXPECT_FALSE(child.Running());
    std::future<void> awaited = std::async(std::launch::async, [] { Process::AwaitStoppedJobs(); });
    // A wait that does not end is ended by the kill here, so that the fault fails the test.
    const bool endedInTime =
        awaited.wait_for(c.grace + std::chrono::seconds(5)) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - stoppedAt;
    const bool groupRan = testsupport::LiveProcessesInGroup(group) > 0;
    if (!endedInTime)
        ::kill(-group, SIGKILL);
    awaited.wait();
    EXPECT_TRUE(endedInTime) << "the wait did not end";
    EXPECT_FALSE(groupRan) << "the wait ended before the group";
    if (c.ignoresTheStop)
        EXPECT_GE(waited, c.grace);
    else
        EXPECT_LT(waited, c.grace / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, StoppedGroupTest,
    ::testing::Values(TStoppedGroupCase{"EndsOnTheStop", "echo ready; sleep 30",
                                        std::chrono::seconds(30), false},
                      // Ignored signals are inherited, so the sleep ignores them too.
                      TStoppedGroupCase{"IgnoresTheStop", "trap '' INT TERM; echo ready; sleep 30",
                                        std::chrono::seconds(1), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessTest, WritingToAClosedPipeDoesNotKillTheProgram) {
    Process child = Process::Start({Helper, "exit", "0"}).first;
    readAll(child);
    EXPECT_EQ(child.Wait().second, std::error_code());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}

} // namespace

#include "platform/Process.h"

#include "OtherUser.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
        child.ReapInBackground(SIGINT);
    }
    // A child that ends meanwhile is reaped at once all the same.
    EXPECT_TRUE(reapsAQuickChild());
    EXPECT_EQ(threadsOfThisProcess(), before);
    for (const pid_t pid : stubborn) {
        ::kill(pid, SIGKILL); // its group then gets the stop's SIGINT, which ends the sleep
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
    stubborn.Signal(SIGTERM);
    stubborn.ReapInBackground(SIGINT);       // the stop path
    { Process dropped = std::move(ending); } // the destructor
    ::setrlimit(RLIMIT_NPROC, &old);

    // The next hand-over, with threads possible again, takes the children left over along.
    ::kill(stubbornPid, SIGKILL);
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

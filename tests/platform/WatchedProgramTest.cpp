/*
 * Tests WatchedProgram, which starts a program from an argument vector and reports its end through
 * a pollable descriptor and through Ended(). Start returns the program together with an error
 * code, and a failed start yields a program that is not running and whose descriptor is -1. The
 * scripts run by /bin/sh write what they see into a TempDir and wait for a go file, so any check
 * made before go sees a child that is still running. The tests cover the child's session, its
 * standard and inherited descriptors, its SIGPIPE setting, exit codes including death by signal,
 * and reaping after the object is gone.
 */
#include "platform/WatchedProgram.h"

#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Path of a helper program, set at build time, that the recording script runs as "$0" with the fds
// and sigpipe subcommands.
const std::string Helper = KORVEX_PROCESS_HELPER;

// Waits for the go file, then records what the program holds: its descriptors, its SIGPIPE
// setting, where its three standard descriptors lead, its parent and its session.
const char* RecordingScript = R"(d="$1"
while [ ! -e "$d/go" ]; do sleep 0.02; done
"$0" fds > "$d/fds" 2>&1
"$0" sigpipe > "$d/sigpipe" 2>&1
standard=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
echo "$standard" > "$d/standard"
cut -d' ' -f4,6 /proc/$$/stat > "$d/ids"
exit "$2")";

// The end as the GUI thread learns of it: the descriptor becomes readable.
bool EndSeen(const WatchedProgram& program, int timeoutMs = 20000) {
    // poll returns 1 once the end descriptor is readable, 0 when the timeout runs out and -1 on
    // error, so only 1 counts as a seen end.
    pollfd end{program.EndDescriptor(), POLLIN, 0};
    return ::poll(&end, 1, timeoutMs) == 1;
}

} // namespace

TEST(WatchedProgramTest, RunsInASessionOfItsOwnWithTheNullDeviceAndTellsItsEnd) {
    testsupport::TempDir dir;
    // The program ignores SIGPIPE and may hold descriptors opened without close-on-exec.
    ::signal(SIGPIPE, SIG_IGN);
    int stray[2];
    // These pipe ends lack close-on-exec; the "0 1 2" check shows they do not reach the child.
    ASSERT_EQ(::pipe(stray), 0);
    auto [program, error] =
        WatchedProgram::Start({"/bin/sh", "-c", RecordingScript, Helper, dir.str(), "3"});
    ASSERT_EQ(error, std::error_code());
    ASSERT_TRUE(program.Running());
    ASSERT_GE(program.EndDescriptor(), 0);
    // The script is still waiting for go, so no status exists yet.
    EXPECT_EQ(program.Ended(), std::nullopt);
    dir.write("go", "");
    ASSERT_TRUE(EndSeen(program));
    EXPECT_EQ(program.Ended(), 3);
    // A second call gives the same status, so reading it does not use it up.
    EXPECT_EQ(program.Ended(), 3);
    EXPECT_FALSE(program.Running());
    EXPECT_EQ(testsupport::readFile(dir.path() / "fds"), "0 1 2");
    EXPECT_EQ(testsupport::readFile(dir.path() / "sigpipe"), "default");
    EXPECT_EQ(testsupport::readFile(dir.path() / "standard"), "/dev/null\n/dev/null\n/dev/null\n");
    std::istringstream ids(testsupport::readFile(dir.path() / "ids"));
    pid_t parent = 0;
    pid_t session = 0;
    ids >> parent >> session;
    // The test process is the parent, yet the child's session differs from the test's session, so
    // it runs in a session of its own.
    EXPECT_EQ(parent, ::getpid());
    EXPECT_NE(session, ::getsid(0));
    ::close(stray[0]);
    ::close(stray[1]);
    ::signal(SIGPIPE, SIG_DFL);
}

TEST(WatchedProgramTest, TellsHowItEnded) {
    struct Case {
        const char* script;
        int status;
    };
    // A death by signal reads as 128 plus the signal number: SIGTERM, 15, gives 143.
    const Case cases[] = {{"exit 0", 0}, {"exit 4", 4}, {"kill -TERM $$", 128 + SIGTERM}};
    for (const Case& c : cases) {
        auto [program, error] = WatchedProgram::Start({"/bin/sh", "-c", c.script});
        ASSERT_EQ(error, std::error_code()) << c.script;
        ASSERT_TRUE(EndSeen(program)) << c.script;
        EXPECT_EQ(program.Ended(), c.status) << c.script;
    }
}

TEST(WatchedProgramTest, AProgramThatCannotRunFailsAtTheStart) {
    auto [missing, error] = WatchedProgram::Start({"/no/such/program"});
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(missing.Running());
    EXPECT_EQ(missing.EndDescriptor(), -1);
    // An empty argument vector fails before anything starts.
    EXPECT_EQ(WatchedProgram::Start({}).second, std::errc::invalid_argument);
}

// A program given up while it runs is reaped when it ends: no zombie stays behind.
TEST(WatchedProgramTest, GivenUpWhileItRunsItLeavesNoZombie) {
    testsupport::TempDir dir;
    pid_t pid = -1;
    {
        auto [program, error] = WatchedProgram::Start(
            {"/bin/sh", "-c", "echo $$ > \"$0/pid\"; while [ ! -e \"$0/go\" ]; do sleep 0.02; done",
             dir.str()});
        ASSERT_EQ(error, std::error_code());
        // Waits up to 1000 times 10 ms for the script to write its pid.
        for (int i = 0; i < 1000 && !fs::exists(dir.path() / "pid"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid = std::stoi(testsupport::readFile(dir.path() / "pid"));
        // The move leaves the source not running; the moved-to object now owns the child and is
        // destroyed at the end of this block while the child still waits.
        WatchedProgram moved = std::move(program);
        EXPECT_FALSE(program.Running());
        EXPECT_TRUE(moved.Running());
    }
    // Go lets the orphaned child exit; its /proc entry would stay as long as it was an unreaped
    // zombie, so the entry disappearing shows it was reaped.
    dir.write("go", "");
    const fs::path entry = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 2000 && fs::exists(entry); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(entry));
}

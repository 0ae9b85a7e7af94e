#include "platform/DetachedProcess.h"

#include "ProcessWatch.h"
#include "RecordedCalls.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string Helper = KORVEX_PROCESS_HELPER;

// Waits for the go file, then records what the started program holds: its descriptors, its
// SIGPIPE setting, its standard input, output and error, its parent and its session.
const char* RecordingScript = R"(d="$1"
while [ ! -e "$d/go" ]; do sleep 0.02; done
"$0" fds > "$d/fds"
"$0" sigpipe > "$d/sigpipe"
readlink /proc/$$/fd/0 > "$d/stdin"
outputs=$(readlink /proc/$$/fd/1 /proc/$$/fd/2)
echo "$outputs" > "$d/outputs"
cut -d' ' -f4,6 /proc/$$/stat > "$d/ids"
touch "$d/done")";

bool appears(const fs::path& file) {
    for (int i = 0; i < 1000 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

bool noChildOfOurs() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace

TEST(DetachedProcessTest, RunsOnItsOwnWithNothingOfOurs) {
    testsupport::TempDir dir;
    // The program ignores SIGPIPE and may hold descriptors that others opened without
    // close-on-exec.
    ::signal(SIGPIPE, SIG_IGN);
    int stray[2];
    ASSERT_EQ(::pipe(stray), 0);

    ASSERT_EQ(StartDetached({"/bin/sh", "-c", RecordingScript, Helper, dir.str()}),
              std::error_code());
    // Back while the program still waits.
    EXPECT_FALSE(fs::exists(dir.path() / "done"));

    dir.write("go", "");
    ASSERT_TRUE(appears(dir.path() / "done"));
    EXPECT_EQ(testsupport::readFile(dir.path() / "fds"), "0 1 2");
    EXPECT_EQ(testsupport::readFile(dir.path() / "sigpipe"), "default");
    EXPECT_EQ(testsupport::readFile(dir.path() / "stdin"), "/dev/null\n");
    EXPECT_EQ(testsupport::readFile(dir.path() / "outputs"), "/dev/null\n/dev/null\n");
    std::istringstream ids(testsupport::readFile(dir.path() / "ids"));
    pid_t parent = 0;
    pid_t session = 0;
    ids >> parent >> session;
    // Left to the system once the middle process has ended: the program adopts no one.
    EXPECT_NE(parent, ::getpid());
    EXPECT_NE(session, ::getsid(0));
    EXPECT_TRUE(testsupport::WaitUntil(noChildOfOurs, std::chrono::seconds(5)))
        << "the ended program was left a zombie";
    ::close(stray[0]);
    ::close(stray[1]);
}

TEST(DetachedProcessTest, OnlyAFailureBeforeTheStartIsReported) {
    EXPECT_EQ(StartDetached({}), std::errc::invalid_argument);
    // A program that cannot be executed fails in the detached process, not here.
    EXPECT_EQ(StartDetached({"/no/such/program"}), std::error_code());
    EXPECT_TRUE(testsupport::WaitUntil(noChildOfOurs, std::chrono::seconds(5)));
}

TEST(DetachedProcessTest, EveryArgumentArrivesAsItIs) {
    testsupport::TempDir dir;
    const fs::path record = dir.path() / "calls";
    testsupport::ScopedEnv recordFile("KORVEX_RECORD_FILE", record.string());
    const std::vector<std::string> argv = {KORVEX_ARG_RECORDER,  "a b", "\"q\" 'q'",
                                           "$HOME `id` \\",      "-x",  "line\nbreak",
                                           "\xff\xfe not utf-8", ""};
    ASSERT_EQ(StartDetached(argv), std::error_code());
    const auto calls = testsupport::WaitForRecordedCalls(record, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, argv);
}

#include "DetachedProcess.h"

#include "RecordedCalls.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string Recorder = KORVEX_ARG_RECORDER;

// True once no process with this id exists any more (neither running nor a zombie).
bool vanishes(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 500; ++i) {
        struct stat st {};
        if (::stat(proc.c_str(), &st) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class DetachedProcessTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::filesystem::path record = dir.path() / "calls";
    testsupport::ScopedEnv recordFile{"KORVEX_RECORD_FILE", record.string()};
};

TEST_F(DetachedProcessTest, TheProgramGetsExactlyItsArgumentsAndNothingElseOfOurs) {
    // A descriptor without close-on-exec, as a library might leave one open.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::vector<std::string> argv = {
        Recorder, "a b", "\"q\" 'q'", "$HOME `id` \\", "-x", "line\nbreak", "\xff\xfe bytes", ""};
    EXPECT_EQ(StartDetached(argv), 0);
    ::close(leaked);

    const auto calls = testsupport::WaitForRecordedCalls(record, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, argv);
    EXPECT_EQ(calls[0].descriptors, "0,1,2");
    EXPECT_EQ(calls[0].input, "/dev/null");
    // A session of its own: a Ctrl+C in our terminal does not reach it.
    EXPECT_NE(calls[0].session, static_cast<long>(::getsid(0)));
    // Once it has ended nothing is left of it, not even a zombie.
    EXPECT_TRUE(vanishes(static_cast<pid_t>(calls[0].pid)));
}

TEST_F(DetachedProcessTest, AProgramThatCannotRunReportsWhy) {
    const auto plain = dir.write("plain", "data");
    EXPECT_EQ(StartDetached({(dir.path() / "missing").string()}), ENOENT);
    EXPECT_EQ(StartDetached({plain.string()}), EACCES);
    EXPECT_EQ(StartDetached({}), EINVAL);
    EXPECT_EQ(StartDetached({""}), EINVAL);
}

} // namespace

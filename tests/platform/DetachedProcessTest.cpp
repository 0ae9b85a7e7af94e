#include "DetachedProcess.h"

#include "RecordedCalls.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Recorder = KORVEX_ARG_RECORDER;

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
    // Neither the program nor the process between is left to us to wait for.
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(DetachedProcessTest, AProgramThatCannotRunReportsWhy) {
    const auto plain = dir.write("plain", "data");
    EXPECT_EQ(StartDetached({(dir.path() / "missing").string()}), ENOENT);
    EXPECT_EQ(StartDetached({plain.string()}), EACCES);
    EXPECT_EQ(StartDetached({}), EINVAL);
    EXPECT_EQ(StartDetached({""}), EINVAL);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

} // namespace

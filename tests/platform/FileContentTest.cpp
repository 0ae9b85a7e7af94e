// Reading the files that the program reads on its own: only a regular file (or the null device)
// is read, and nothing else can hold the reader up.
#include "platform/FileContent.h"

#include "OtherUser.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

struct Outcome {
    bool finished = false;
    std::optional<std::string> content;
    std::string error; // FileError::Text, empty for none
};

// The call, on a thread of its own: one that waits (the open of a FIFO without a writer) fails
// the test at the deadline, and is then let go by a writer that comes and goes.
Outcome Within(const std::string& fifo, const std::function<Outcome()>& call) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return running.get();
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    running.wait();
    if (writer >= 0)
        ::close(writer);
    return {};
}

Outcome Read(const std::string& path) {
    return Within(path, [path] {
        auto [content, error] = ReadFileContent(path);
        return Outcome{true, std::move(content), error ? error.Text() : std::string()};
    });
}

std::string MakeFifo(const TempDir& dir, const std::string& name) {
    const std::string path = (dir.path() / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
    return path;
}

std::string MakeSocket(const TempDir& dir, const std::string& name) {
    const std::string path = (dir.path() / name).string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
    return path;
}

TEST(FileContentTest, OnlyARegularFileOrTheNullDeviceIsRead) {
    TempDir dir;
    const std::string file = dir.write("plain.ini", "[S]\nk=v\n").string();
    fs::create_directory(dir.path() / "folder.ini");
    const std::string folder = (dir.path() / "folder.ini").string();
    const std::string fifo = MakeFifo(dir, "fifo.ini");
    const std::string socket = MakeSocket(dir, "socket.ini");
    const std::string link = (dir.path() / "link.ini").string();
    fs::create_symlink(fifo, link);
    const std::string missing = (dir.path() / "missing.ini").string();
    struct Case {
        std::string path;
        std::optional<std::string> content;
        std::string error;
    };
    const Case cases[] = {
        {file, "[S]\nk=v\n", ""},
        {"/dev/null", "", ""},
        {missing, std::nullopt, ""},
        {missing + "/below", std::nullopt, ""},
        {folder, std::nullopt, "cannot read " + folder + ": " + std::strerror(EISDIR)},
        {fifo, std::nullopt, "cannot read " + fifo + ": Not a regular file"},
        {link, std::nullopt, "cannot read " + link + ": Not a regular file"},
        {socket, std::nullopt, "cannot open " + socket + ": " + std::strerror(ENXIO)},
        {"/dev/zero", std::nullopt, "cannot read /dev/zero: Not a regular file"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.path);
        ASSERT_TRUE(outcome.finished) << c.path << " held the reader up";
        EXPECT_EQ(outcome.content, c.content) << c.path;
        EXPECT_EQ(outcome.error, c.error) << c.path;
    }
    // Nothing was taken from the FIFO: a writer that comes later still finds it as it was.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A FIFO that a writer holds open is no more read than one without: its writer may never stop.
TEST(FileContentTest, AFifoWithAWriterIsNotRead) {
    TempDir dir;
    const std::string fifo = MakeFifo(dir, "fed.ini");
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "[S]\n", 4), 4);
    const Outcome outcome = Read(fifo);
    ::close(writer);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.content, std::nullopt);
    EXPECT_EQ(outcome.error, "cannot read " + fifo + ": Not a regular file");
}

TEST(FileContentTest, AFileWithoutTheRightToReadIsAnOpenError) {
    const auto other = testsupport::FindOtherUser();
    if (!other)
        GTEST_SKIP() << "only root can set up a file that another user cannot read";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const std::string file = dir.write("closed.ini", "[S]\nk=v\n").string();
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const int code = testsupport::RunAsUser(*other, [&file] {
        const auto [content, error] = ReadFileContent(file);
        const bool expected =
            !content && error.Text() == "cannot open " + file + ": " + std::strerror(EACCES);
        return expected ? 0 : 1;
    });
    if (code == testsupport::SwitchFailed)
        GTEST_SKIP() << "this process cannot become another user";
    EXPECT_EQ(code, 0);
}

// A write to a FIFO that no one reads fails at once and leaves the FIFO in place: it is not
// replaced by a regular file.
TEST(FileContentTest, AWriteToAFifoWithoutAReaderFailsAtOnce) {
    TempDir dir;
    const std::string fifo = MakeFifo(dir, "out.ini");
    const Outcome outcome = Within(fifo, [&fifo] {
        const FileError error = WriteFileContent(fifo, "[S]\n");
        return Outcome{true, std::nullopt, error ? error.Text() : std::string()};
    });
    ASSERT_TRUE(outcome.finished) << "the write waited for a reader";
    EXPECT_EQ(outcome.error, "cannot open " + fifo + ": " + std::strerror(ENXIO));
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace

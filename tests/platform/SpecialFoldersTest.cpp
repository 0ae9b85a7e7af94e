/*
 * Checks how SpecialFolderPath turns folder identifiers into directories taken from HOME,
 * XDG_CONFIG_HOME, XDG_CONFIG_DIRS and the user-dirs.dirs file under the config folder. Each test
 * works in a fresh TempDir and sets the variables through ScopedEnv, which restores them when its
 * scope ends, so a lookup depends only on what the test sets and writes. The cases cover values
 * taken as given, fallbacks under HOME or /etc/xdg when a variable or entry is missing or
 * relative, a FIFO standing in for user-dirs.dirs that must not block, and trailing slashes that
 * are trimmed while the root keeps its one slash.
 */
#include "platform/SpecialFolders.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ScopedEnv;

TEST(SpecialFoldersTest, FoldersFollowTheXdgVariables) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    // The trailing slash is dropped: "/cfg/" gives the ".../cfg" expected for CSIDL_APPDATA below.
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg/");
    // The first absolute entry of the list gives CSIDL_COMMON_APPDATA, so "/etc/xdg" here is never
    // reached.
    ScopedEnv dirs("XDG_CONFIG_DIRS", dir.str() + "/sys:/etc/xdg");
    // The file is found under XDG_CONFIG_HOME; "$HOME" expands to the HOME value and the leading
    // comment line names no folder.
    dir.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                    "XDG_VIDEOS_DIR=\"/media/films\"\n");
    EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), dir.str() + "/cfg");
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), dir.str() + "/Dokumente");
    EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), "/media/films");
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), dir.str() + "/sys");
    // Both a known identifier with no XDG counterpart and an unknown number give no path at all,
    // not an empty one.
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_DOCUMENTS), std::nullopt);
    EXPECT_EQ(SpecialFolderPath(12345), std::nullopt);
}

TEST(SpecialFoldersTest, FallbacksWithoutVariablesOrUserDirs) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    // std::nullopt unsets the variable, so each folder falls back: .config, Documents and Videos
    // under HOME, and /etc/xdg.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv dirs("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), dir.str() + "/.config");
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), dir.str() + "/Documents");
    EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), dir.str() + "/Videos");
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), "/etc/xdg");
}

// A user-dirs.dirs that is a FIFO names no folder, and its open does not wait for a writer: a
// wait fails the test at its deadline, and a writer then lets it go.
TEST(SpecialFoldersTest, AUserDirsFifoGivesTheFallbacks) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg");
    std::filesystem::create_directories(dir.path() / "cfg");
    const std::string fifo = dir.str() + "/cfg/user-dirs.dirs";
    // The named pipe sits where the lookup reads user-dirs.dirs, under the config folder set just
    // above.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The lookup runs on its own thread so that a blocking open stalls only that thread, and the
    // test can see it through wait_for.
    auto videos = std::async(std::launch::async, [] { return SpecialFolderPath(CSIDL_MYVIDEO); });
    if (videos.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening read-write with O_NONBLOCK returns at once and gives the FIFO a writer, which
        // lets a lookup stuck in its open go on, so the future can finish before the test fails.
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // Waiting before close keeps the writer open until the lookup is done; the future from
        // std::async would block in its destructor anyway.
        videos.wait();
        ::close(writer);
        FAIL() << "the folder lookup waited for a writer of user-dirs.dirs";
    }
    // A FIFO with no writer gives no entries, so the Videos fallback under HOME applies.
    EXPECT_EQ(videos.get(), dir.str() + "/Videos");
}

// With a relative HOME every folder built from HOME is std::nullopt, while the common folder still
// falls back to /etc/xdg.
TEST(SpecialFoldersTest, RelativeVariablesAreIgnoredAndNoHomeFails) {
    ScopedEnv home("HOME", "relative/home");
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
    // "relative:" holds a relative entry and an empty one; both are skipped, leaving the /etc/xdg
    // fallback.
    ScopedEnv dirs("XDG_CONFIG_DIRS", "relative:");
    EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), std::nullopt);
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), std::nullopt);
    EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), std::nullopt);
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), "/etc/xdg");
}

// Every folder stays absolute: the root keeps its slash, and a relative value is no value.
TEST(SpecialFoldersTest, EveryValueGivesAnAbsoluteFolderOrTheFallback) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    const std::string fallback = dir.str() + "/.config";
    struct Variables {
        const char* configHome;
        const char* configDirs;
        std::string appData;
        std::string commonAppData;
    };
    // Traced rows: "//" collapses to the root "/"; in ":.:/third" the empty and "." entries are
    // skipped, so "/third" is used; a relative XDG_CONFIG_HOME gives the .config fallback under
    // HOME.
    const Variables variables[] = {
        {"/", "/", "/", "/"},
        {"//", "//:/etc/xdg", "/", "/"},
        {"/cfg/", "/sys/:/etc/xdg", "/cfg", "/sys"},
        {"cfg", "sys:/second/", fallback, "/second"},
        {"./", ":.:/third", fallback, "/third"},
        {"", "", fallback, "/etc/xdg"},
    };
    for (const Variables& c : variables) {
        // Both guards are rebuilt on each pass, so a value never carries over into the next row.
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv dirs("XDG_CONFIG_DIRS", c.configDirs);
        EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), c.appData) << c.configHome;
        EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), c.commonAppData) << c.configDirs;
    }
    struct UserDir {
        const char* value;
        std::string videos;
    };
    // "$HOME/" expands to the temp folder and loses its slash; the relative "films" counts as no
    // value and gives the Videos fallback.
    const UserDir userDirs[] = {
        {"/", "/"},
        {"/films/", "/films"},
        {"$HOME/", dir.str()},
        {"films", dir.str() + "/Videos"},
    };
    // This is set after the first loop has restored the variable, so user-dirs.dirs is read from
    // dir/cfg for every row below.
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg");
    for (const UserDir& c : userDirs) {
        // Each row writes a file holding its one XDG_VIDEOS_DIR line before the lookup runs.
        dir.write("cfg/user-dirs.dirs", std::string("XDG_VIDEOS_DIR=\"") + c.value + "\"\n");
        EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), c.videos) << c.value;
    }
}

} // namespace

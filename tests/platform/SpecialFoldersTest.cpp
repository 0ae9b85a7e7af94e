#include "platform/SpecialFolders.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedEnv;

TEST(SpecialFoldersTest, FoldersFollowTheXdgVariables) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg/");
    ScopedEnv dirs("XDG_CONFIG_DIRS", dir.str() + "/sys:/etc/xdg");
    dir.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                    "XDG_VIDEOS_DIR=\"/media/films\"\n");
    EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), dir.str() + "/cfg");
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), dir.str() + "/Dokumente");
    EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), "/media/films");
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), dir.str() + "/sys");
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_DOCUMENTS), std::nullopt);
    EXPECT_EQ(SpecialFolderPath(12345), std::nullopt);
}

TEST(SpecialFoldersTest, FallbacksWithoutVariablesOrUserDirs) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str());
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv dirs("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), dir.str() + "/.config");
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), dir.str() + "/Documents");
    EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), dir.str() + "/Videos");
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), "/etc/xdg");
}

TEST(SpecialFoldersTest, RelativeVariablesAreIgnoredAndNoHomeFails) {
    ScopedEnv home("HOME", "relative/home");
    ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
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
    const Variables variables[] = {
        {"/", "/", "/", "/"},
        {"//", "//:/etc/xdg", "/", "/"},
        {"/cfg/", "/sys/:/etc/xdg", "/cfg", "/sys"},
        {"cfg", "sys:/second/", fallback, "/second"},
        {"./", ":.:/third", fallback, "/third"},
        {"", "", fallback, "/etc/xdg"},
    };
    for (const Variables& c : variables) {
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv dirs("XDG_CONFIG_DIRS", c.configDirs);
        EXPECT_EQ(SpecialFolderPath(CSIDL_APPDATA), c.appData) << c.configHome;
        EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), c.commonAppData) << c.configDirs;
    }
    struct UserDir {
        const char* value;
        std::string videos;
    };
    const UserDir userDirs[] = {
        {"/", "/"},
        {"/films/", "/films"},
        {"$HOME/", dir.str()},
        {"films", dir.str() + "/Videos"},
    };
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/cfg");
    for (const UserDir& c : userDirs) {
        dir.write("cfg/user-dirs.dirs", std::string("XDG_VIDEOS_DIR=\"") + c.value + "\"\n");
        EXPECT_EQ(SpecialFolderPath(CSIDL_MYVIDEO), c.videos) << c.value;
    }
}

} // namespace

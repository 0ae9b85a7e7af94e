#include "platform/Paths.h"
#include "TempDir.h"
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct PathCase {
    const char* path;
    const char* dir;
    const char* withDelim;
    const char* name;
    const char* ext;
};

TEST(Paths, SplitsPathsLikeTheRuntimeLibrary) {
    const PathCase cases[] = {
        {"/a/b.txt", "/a", "/a/", "b.txt", ".txt"},
        {"/f", "/", "/", "f", ""},
        {"name.tar.gz", "", "", "name.tar.gz", ".gz"},
        {"/a.b/c", "/a.b", "/a.b/", "c", ""},
        {"/a/b/", "/a/b", "/a/b/", "", ""},
        {"/a/.hidden", "/a", "/a/", ".hidden", ".hidden"},
        {"c:/x", "c:", "c:/", "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileDir(c.path), c.dir);
        EXPECT_EQ(ExtractFilePath(c.path), c.withDelim);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
}

TEST(Paths, ChangesExtensionsAndDelimiters) {
    EXPECT_EQ(ChangeFileExt("/a/b.mkv", ".mp4"), "/a/b.mp4");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".mp4"), "/a.d/b.mp4");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(""), "");
}

TEST(Paths, ExistenceFollowsLinksAndTellsFilesFromFolders) {
    testsupport::TempDir dir;
    const auto file = dir.write("sub/file.txt", "x");
    std::filesystem::create_symlink(file, dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    EXPECT_TRUE(FileExists(file.string()));
    EXPECT_TRUE(FileExists((dir.path() / "link").string()));
    EXPECT_FALSE(FileExists((dir.path() / "dangling").string()));
    EXPECT_FALSE(FileExists((dir.path() / "sub").string()));
    EXPECT_TRUE(DirectoryExists((dir.path() / "sub").string()));
    EXPECT_FALSE(DirectoryExists(file.string()));
    EXPECT_TRUE(ForceDirectories((dir.path() / "x/y/z").string()));
    EXPECT_TRUE(DirectoryExists((dir.path() / "x/y/z").string()));
}

// The set answers for many files what SameFile answers for two, for every spelling of existing
// and missing files, through links, and after a listed file went away.
TEST(Paths, AFileSetFindsWhatSameFileFinds) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string d = dir.str();
    dir.write("real/a b.mp4", "a");
    dir.write("real/gone.mp4", "g");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    fs::create_hard_link(dir.path() / "real/a b.mp4", dir.path() / "real/hard.mp4");
    fs::create_symlink(dir.path() / "real/a b.mp4", dir.path() / "real/alias.mp4");
    const std::vector<std::string> names = {
        d + "/real/a b.mp4",    d + "/link/a b.mp4",   d + "/real//./a b.mp4",
        d + "/real/hard.mp4",   d + "/real/alias.mp4", d + "/real/new.mkv",
        d + "/link/new.mkv",    d + "/real/gone.mp4",  d + "/link/gone.mp4",
        d + "/missing/new.mkv", d + "/real",           "",
    };
    for (const std::string& added : names) {
        FileSet set;
        set.Add(added);
        if (added == d + "/real/gone.mp4")
            fs::remove(added);
        for (const std::string& probe : names)
            EXPECT_EQ(set.Contains(probe), SameFile(added, probe) && !probe.empty())
                << added << " / " << probe;
        if (added == d + "/real/gone.mp4")
            dir.write("real/gone.mp4", "g");
    }
}

TEST(Paths, TempFolderComesFromTmpdirWithoutTrailingDelimiter) {
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp//", 1);
    EXPECT_EQ(TempFolder(), "/var/tmp");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(TempFolder(), "/tmp");
    if (saved)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(Paths, ExecutableDirIsTheFolderOfThisProgram) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(ExecutableDir(), exe.parent_path().string());
}

} // namespace

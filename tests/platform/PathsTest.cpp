#include "platform/Paths.h"
#include "TempDir.h"
#include "platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The names of a small tree, spelled in every way that reaches its files: links to folders and
// to files, doubled and dotted delimiters, hard links, missing files and folders.
struct FileTree {
    FileTree() {
        namespace fs = std::filesystem;
        dir.write("real/a b.mp4", "a");
        dir.write("real/gone.mp4", "g");
        dir.write("real/swap.mp4", "old");
        dir.write("real/next.mp4", "new");
        dir.write("real/lone.mp4", "old");
        dir.write("real/fresh.mp4", "new");
        fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
        fs::create_hard_link(dir.path() / "real/a b.mp4", dir.path() / "real/hard.mp4");
        fs::create_symlink(dir.path() / "real/a b.mp4", dir.path() / "real/alias.mp4");
        fs::create_hard_link(dir.path() / "real/next.mp4", dir.path() / "real/next hard.mp4");
        fs::create_symlink("swap.mp4", dir.path() / "real/swap link.mp4");
        fs::create_hard_link(dir.path() / "real/swap.mp4", dir.path() / "real/old swap.mp4");
        fs::create_symlink("lone.mp4", dir.path() / "real/lone link.mp4");
    }
    // A listed file goes away, others are replaced by a rename, as an editor's save does: one by
    // a file with a second name, one by a file with none.
    void Change() const {
        std::filesystem::remove(dir.path() / "real/gone.mp4");
        std::filesystem::rename(dir.path() / "real/next.mp4", dir.path() / "real/swap.mp4");
        std::filesystem::rename(dir.path() / "real/fresh.mp4", dir.path() / "real/lone.mp4");
    }
    std::vector<std::string> Names() const {
        const std::string d = dir.str();
        return {d + "/real/a b.mp4",
                d + "/link/a b.mp4",
                d + "/real//./a b.mp4",
                d + "/real/hard.mp4",
                d + "/real/alias.mp4",
                d + "/real/new.mkv",
                d + "/link/new.mkv",
                d + "/real/gone.mp4",
                d + "/link/gone.mp4",
                d + "/real/swap.mp4",
                d + "/link/swap.mp4",
                d + "/real/next hard.mp4",
                d + "/link/swap link.mp4",
                d + "/real/old swap.mp4",
                d + "/real/lone.mp4",
                d + "/real/lone link.mp4",
                d + "/missing/new.mkv",
                d + "/real",
                ""};
    }
    testsupport::TempDir dir;
};

// The set answers for many files what SameFile answers for two, for every spelling of existing
// and missing files and through links, once it has taken the identities again after a listed
// file went away or was replaced; it names the file as it was added.
TEST(Paths, AFileSetFindsWhatSameFileFinds) {
    const size_t count = FileTree().Names().size();
    for (size_t added = 0; added < count; ++added) {
        const FileTree tree;
        const std::vector<std::string> names = tree.Names();
        // A set for each probe: a lookup that takes the nodes again would hide what the next
        // one misses.
        std::vector<FileSet> sets(names.size());
        for (FileSet& set : sets)
            set.Add(names[added]);
        tree.Change();
        for (size_t probe = 0; probe < names.size(); ++probe) {
            sets[probe].Refresh();
            const bool same = SameFile(names[added], names[probe]) && !names[probe].empty();
            EXPECT_EQ(sets[probe].Find(names[probe]),
                      same ? std::optional(names[added]) : std::nullopt)
                << names[added] << " / " << names[probe];
        }
    }
}

// Between two refreshes a replaced file is still found under each spelling of its name and
// through a link to it, although the file there now has another inode, and the old file is no
// longer taken for it; another hard link to the new file is found after the next Refresh.
TEST(Paths, AFileSetFindsAReplacedFileByItsName) {
    const FileTree tree;
    const std::string d = tree.dir.str();
    FileSet set;
    set.Add(d + "/real/a b.mp4");
    set.Add(d + "/real/swap.mp4");
    tree.Change();
    EXPECT_EQ(set.Find(d + "/link/swap.mp4"), d + "/real/swap.mp4");
    EXPECT_EQ(set.Find(d + "/real//swap.mp4"), d + "/real/swap.mp4");
    EXPECT_EQ(set.Find(d + "/link/swap link.mp4"), d + "/real/swap.mp4");
    EXPECT_EQ(set.Find(d + "/real/old swap.mp4"), std::nullopt);
    EXPECT_EQ(set.Find(d + "/real/next hard.mp4"), std::nullopt);
    set.Refresh();
    EXPECT_EQ(set.Find(d + "/real/next hard.mp4"), d + "/real/swap.mp4");
    EXPECT_EQ(set.Find(d + "/real/alias.mp4"), d + "/real/a b.mp4");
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

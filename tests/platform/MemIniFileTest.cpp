/*
 * Checks MemIniFile, which holds a settings file's sections and entries in memory. Text comes in
 * through SetText or the constructor's read of the path, values come out through the Read calls
 * and go in through the Write calls, and GetText, UpdateFile or release with auto-save give back
 * the whole text with the mark first. The cases cover parsing, number and boolean fallbacks,
 * encoding checks, the failure texts that start-up shows, and how a save treats links, permissions
 * and owners. Files live in TempDir folders; the owner cases need root and a second user.
 */
#include "platform/MemIniFile.h"

#include "OtherUser.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::TempDir;

const std::string bom = "\xEF\xBB\xBF";

// Builds an object from text alone. The path's folder does not exist, which the constructor
// accepts, and no case here saves it.
std::unique_ptr<MemIniFile> iniWith(const std::string& text) {
    auto ini = std::make_unique<MemIniFile>("/nonexistent/test.ini");
    ini->SetText(text);
    return ini;
}

TEST(MemIniFileTest, ReadsLinesAsTheSettingsFormatDefines) {
    // Entries before the first section are dropped. Section names and keys are trimmed and matched
    // without regard to case, and only the first '=' splits a line. Quotes stay. Lines starting
    // with ';' and lines without '=' are not entries, and a lone \r ends a line as \n does.
    const auto ini = iniWith(bom + "orphan=dropped\r\n"
                                   "  [General]  \r\n"
                                   "; a comment=not an entry\n"
                                   "\n"
                                   "  Name  =  some value  \n"
                                   "Url=a=b=c\n"
                                   "Quoted=\"kept quotes\"\n"
                                   "Empty=\n"
                                   "loose line\n"
                                   "[ Other ]\r"
                                   "Name=other\n");
    EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"General", "Other"}));
    EXPECT_EQ(ini->ReadString("General", "Name", "d"), "some value");
    EXPECT_EQ(ini->ReadString("general", "NAME", "d"), "some value");
    EXPECT_EQ(ini->ReadString("General", "Url", "d"), "a=b=c");
    EXPECT_EQ(ini->ReadString("General", "Quoted", "d"), "\"kept quotes\"");
    EXPECT_EQ(ini->ReadString("General", "Empty", "d"), "");
    EXPECT_EQ(ini->ReadString("General", "Missing", "d"), "d");
    EXPECT_EQ(ini->ReadString("General", "; a comment", "d"), "d");
    EXPECT_EQ(ini->ReadString("General", "loose line", "d"), "d");
    EXPECT_EQ(ini->ReadString("Other", "Name", "d"), "other");
    EXPECT_FALSE(ini->ValueExists("", "orphan"));
    EXPECT_EQ(ini->ReadSection("General"),
              (std::vector<std::string>{"Name", "Url", "Quoted", "Empty"}));
}

TEST(MemIniFileTest, IntegersAndBooleansFallBackToTheDefault) {
    // Worked values: 0x1A reads as 26, and 0xFFFFFFFF wraps to -1 in 32 bits. A '+' is taken only
    // right before digits. Fractions, doubled signs, negative hex, values out of range, empty
    // values and missing keys all give the default 5.
    const auto ini = iniWith("[S]\nd=42\nn=-7\nh=0x1A\nhx=0XfF\nbig=0xFFFFFFFF\nf=1.5\nt=abc\n"
                             "e=\nb2=2\nb0=0\nover=99999999999\nneg=-0x1\nps=+6\npm=+-5\nmp=-+5\n"
                             "p=+\npb=+ 5\n");
    const std::pair<const char*, int32_t> ints[] = {
        {"d", 42}, {"n", -7}, {"h", 26},   {"hx", 255}, {"big", -1}, {"f", 5},
        {"t", 5},  {"e", 5},  {"none", 5}, {"over", 5}, {"neg", 5},  {"ps", 6},
        {"pm", 5}, {"mp", 5}, {"p", 5},    {"pb", 5},
    };
    for (const auto& [key, expected] : ints)
        EXPECT_EQ(ini->ReadInteger("S", key, 5), expected) << key;
    // A value read as a nonzero integer is true and 0 is false; text that is no integer, such as
    // abc, and a missing key give the default whichever it is.
    EXPECT_TRUE(ini->ReadBool("S", "b2", false));
    EXPECT_FALSE(ini->ReadBool("S", "b0", true));
    EXPECT_TRUE(ini->ReadBool("S", "t", true));
    EXPECT_FALSE(ini->ReadBool("S", "t", false));
    EXPECT_TRUE(ini->ReadBool("S", "none", true));
}

TEST(MemIniFileTest, WritesWholeFileWithMarkAndKeepsForeignEntries) {
    const auto ini = iniWith("[Mine]\nold=1\nloose\n[Foreign]\nkeep=this\n");
    // The existing key keeps its own spelling, old, although it is written as OLD in section mine.
    ini->WriteString("mine", "OLD", "2");
    ini->WriteInteger("Mine", "Int", -12);
    ini->WriteBool("Mine", "Yes", true);
    ini->WriteBool("New", "No", false);
    EXPECT_TRUE(ini->Modified());
    // New keys go after the section's last line, even a loose one, and a new section goes at the
    // end. Each section is followed by an empty line.
    EXPECT_EQ(ini->GetText(), bom + "[Mine]\nold=2\nloose\nInt=-12\nYes=1\n\n"
                                    "[Foreign]\nkeep=this\n\n"
                                    "[New]\nNo=0\n\n");
}

TEST(MemIniFileTest, LineBreaksInAValueCannotAddEntries) {
    const auto ini = iniWith("");
    // Each line-break character in a value becomes a space, so the \r\n pair gives two spaces and
    // the value stays on its one line.
    ini->WriteString("General", "Folder", "a\r\n[Evil]\nUseOutputFolder=0");
    const auto again = iniWith(ini->GetText());
    EXPECT_EQ(again->ReadSections(), std::vector<std::string>{"General"});
    EXPECT_EQ(again->ReadString("General", "Folder", ""), "a  [Evil] UseOutputFolder=0");
    EXPECT_FALSE(again->ValueExists("General", "UseOutputFolder"));
}

TEST(MemIniFileTest, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    const auto ini = iniWith("");
    // As the expected text shows, a stray byte and each byte of a cut-off sequence become U+FFFD,
    // while whole sequences pass through.
    ini->WriteString("General", "Folder", "/media/caf\xE9/\xD0\xBF\xE2\x82");
    const auto again = iniWith(ini->GetText());
    EXPECT_EQ(again->ReadString("General", "Folder", ""), "/media/caf\uFFFD/\u043F\uFFFD\uFFFD");
}

TEST(MemIniFileTest, InvalidUtf8IsAnEncodingErrorAndChangesNothing) {
    const auto ini = iniWith("[S]\nk=v\n");
    // SetText checks the encoding before it replaces anything, so the entry read afterwards is
    // still the old one.
    EXPECT_THROW(ini->SetText("[S]\nk=caf\xE9\n"), EEncodingError);
    EXPECT_EQ(ini->ReadString("S", "k", ""), "v");
    TempDir dir;
    const auto file = dir.write("cp1251.ini", "[S]\nName=\xCF\xF0\xE8\xE2\xE5\xF2\n");
    // The constructor's read makes the same check; with false as second argument the same bytes
    // load without it.
    EXPECT_THROW(MemIniFile(file.string()), EEncodingError);
    EXPECT_NO_THROW(MemIniFile(file.string(), false));
}

TEST(MemIniFileTest, WritesOnReleaseOnlyWithBothMarks) {
    TempDir dir;
    const std::string path = dir.str() + "/s.ini";
    {
        // Release writes the file only when the content was modified and auto-save is on. Turning
        // auto-save on is not itself a change.
        MemIniFile ini(path);
        ini.SetAutoSave(true); // not modified
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        MemIniFile ini(path);
        ini.WriteString("S", "k", "v"); // modified, no auto-save
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        MemIniFile ini(path);
        ini.WriteString("S", "k", "в");
        ini.SetAutoSave(true);
    }
    EXPECT_EQ(readFile(path), bom + "[S]\nk=в\n\n");
    // A file read back gives the value written, and a file just read counts as not modified.
    MemIniFile back(path);
    EXPECT_EQ(back.ReadString("S", "k", ""), "в");
    EXPECT_FALSE(back.Modified());
}

// The text of the failure that the call raises, which start-up shows the user as it stands.
template <typename Failure, typename Call> std::string failureText(Call call) {
    // Any other exception type passes through uncaught. A call that throws nothing gives "no
    // failure", which no expected text equals.
    try {
        call();
    } catch (const Failure& e) {
        return e.what();
    }
    return "no failure";
}

TEST(MemIniFileTest, ReadFailuresOtherThanEncodingAreOpenErrors) {
    TempDir dir;
    // A folder under a settings name makes the constructor's read fail with EISDIR, raised as
    // EFOpenError rather than as an encoding error.
    std::filesystem::create_directory(dir.path() / "folder.ini");
    const std::string folder = (dir.path() / "folder.ini").string();
    EXPECT_EQ(failureText<EFOpenError>([&] { MemIniFile ini(folder); }),
              "cannot read " + folder + ": " + std::strerror(EISDIR));
    // The null device reads as empty and swallows writes.
    MemIniFile null("/dev/null");
    null.WriteString("S", "k", "v");
    EXPECT_NO_THROW(null.UpdateFile());
    const std::string missing = (dir.path() / "missing" / "s.ini").string();
    // A missing parent folder does not stop construction. The failure comes at UpdateFile, as
    // EFCreateError with ENOENT.
    MemIniFile blocked(missing);
    blocked.WriteString("S", "k", "v");
    EXPECT_EQ(failureText<EFCreateError>([&] { blocked.UpdateFile(); }),
              "cannot create " + missing + ": " + std::strerror(ENOENT));
}

TEST(MemIniFileTest, WritingThroughALinkKeepsTheLinkAndThePermissions) {
    TempDir dir;
    // The save goes through the link to its target, leaves the link a link and keeps the target's
    // 0640 mode.
    const auto target = dir.write("real/settings.ini", "[S]\nk=1\n");
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    const auto link = dir.path() / "link.ini";
    std::filesystem::create_symlink(target, link);
    MemIniFile ini(link.string());
    ini.WriteString("S", "k", "2");
    ini.UpdateFile();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(target), bom + "[S]\nk=2\n\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Whether a settings file could be written; the file keeps its old text when not.
bool update(const std::string& path) {
    // Only EFCreateError counts as not written; any other failure escapes to the calling test.
    MemIniFile ini(path);
    ini.WriteString("S", "k", "new");
    try {
        ini.UpdateFile();
        return true;
    } catch (const EFCreateError&) {
        return false;
    }
}

TEST(MemIniFileTest, FileThatCannotBeWrittenInPlaceIsNotReplaced) {
    // The cases need root to hand files to another user and a second user to run as. Without one
    // the test is skipped.
    const auto other = testsupport::FindOtherUser();
    if (!other)
        GTEST_SKIP() << "only root can set up the files of two users and become the other one";
    TempDir dir;
    // The temp folder is opened to 0755 so that the other user can reach the settings folder. That
    // user owns the settings folder, so it may create and rename files in it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    const std::string folder = dir.str() + "/settings";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), other->uid, other->gid), 0);

    struct Case {
        const char* name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        bool byOtherUser; // else written by root
        bool written;
    };
    const uid_t user = other->uid;
    const gid_t group = other->gid;
    // Owning the folder would let the other user rename a new file over read-only.ini or root.ini,
    // yet neither is expected written. The group member writes group-writable.ini, and root stays
    // its owner.
    const Case cases[] = {
        {"read-only.ini", user, group, 0444, true, false},
        {"root.ini", 0, 0, 0644, true, false},
        {"group-writable.ini", 0, group, 0664, true, true}, // rewritten where it stands
        {"own.ini", user, group, 0640, true, true},
        {"user.ini", user, group, 0600, false, true}, // root's save leaves it the user's
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        dir.write("settings/" + std::string(c.name), "[S]\nk=old\n");
        ASSERT_EQ(::chown(path.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }

    // RunAsUser runs the updates as the other user and returns the count of wrong outcomes, or
    // SwitchFailed when it cannot switch. Each wrong case is printed with what actually happened.
    const int failures = testsupport::RunAsUser(*other, [&] {
        int wrong = 0;
        for (const Case& c : cases)
            if (c.byOtherUser && update(folder + "/" + c.name) != c.written) {
                std::fprintf(stderr, "%s: written %d\n", c.name, !c.written);
                ++wrong;
            }
        return wrong;
    });
    if (failures == testsupport::SwitchFailed)
        GTEST_SKIP() << "this process cannot become another user";
    EXPECT_EQ(failures, 0);
    // Root's own update runs after the switch back, on the file owned by the other user.
    for (const Case& c : cases) {
        if (!c.byOtherUser) {
            EXPECT_EQ(update(folder + "/" + c.name), c.written) << c.name;
        }
    }

    // Every file keeps its owner, group and mode, whoever wrote it. Only the files expected
    // written hold the new text, with the mark.
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        EXPECT_EQ(readFile(path), c.written ? bom + "[S]\nk=new\n\n" : "[S]\nk=old\n") << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid) << c.name;
        EXPECT_EQ(st.st_gid, c.gid) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    }
    // No temporary file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::size(cases)));
}

} // namespace

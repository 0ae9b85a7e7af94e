#include "engine/Transcoder.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::string expand(const std::string& input, const std::string& output, const std::string& text,
                   bool scriptMode) {
    return TTranscoder::ExpandPlaceholders(input, output, text, scriptMode);
}

struct Case {
    const char* input;
    const char* output;
    const char* text;
    bool scriptMode;
    const char* expected;
};

TEST(ExpandPlaceholdersTest, ValuesOfEveryPathPlaceholder) {
    const Case cases[] = {
        {"/media/clip.final.mp4", "/out", "{IP}|{IN}|{IE}|{OP}", false,
         "/media|clip.final|mp4|/out"},
        {"/media/clip", "/out/", "{IN}|{IE}|{OP}", false, "clip||/out"},
        {"/media/.hidden", "/out", "[{IN}][{IE}]", false, "[][hidden]"},
        {"/clip.mp4", "/", "{IP}|{OP}|", false, "/||"},
        {"clip.mp4", "out", "{IP}|{IN}", false, "|clip"},
        {"/a.b/clip", "/o", "{IE}", false, ""},
        {"/in/x.mp4", "/o", "no placeholders, $HOME \"q\"", true, "no placeholders, $HOME \"q\""},
        {"/in/x.mp4", "/o", "{i} {Op} {ip}", false, "{i} {Op} {ip}"},
        {"/in/x.mp4", "/o", "{I}{I}", false, "/in/x.mp4/in/x.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.input, c.output, c.text, c.scriptMode), c.expected) << c.text;
}

TEST(ExpandPlaceholdersTest, ScriptModeEscapesOnlyUserPaths) {
    const std::string input = "/m$d/a`b\"c\\d.mp4";
    const std::string output = "/o$\"ut/";
    EXPECT_EQ(expand(input, output, "\"{I}\"", true), "\"/m\\$d/a\\`b\\\"c\\\\d.mp4\"");
    EXPECT_EQ(expand(input, output, "{IP}|{IN}|{IE}", true), "/m\\$d|a\\`b\\\"c\\\\d|mp4");
    EXPECT_EQ(expand(input, output, "{OP}", true), "/o\\$\\\"ut");
    EXPECT_EQ(expand(input, output, "{I}|{OP}", false), input + "|/o$\"ut");
    // Percent signs and exclamation marks mean nothing to /bin/sh.
    EXPECT_EQ(expand("/a%b!/c.mp4", "/o%", "setlocal enabledelayedexpansion {I} {OP}", true),
              "setlocal enabledelayedexpansion /a%b!/c.mp4 /o%");
}

TEST(ExpandPlaceholdersTest, FixedFoldersAreInsertedUnescaped) {
    const std::string tp = ExecutableDir();
    ASSERT_FALSE(tp.empty());
    EXPECT_EQ(expand("/i", "/o", "{TP}", true), tp);
    EXPECT_EQ(expand("/i", "/o", "{TPE}", false),
              StringReplaceAll(StringReplaceAll(tp, "\\", "\\\\"), ":", "\\:"));

    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", "/tmp/w$t:x/", 1);
    EXPECT_EQ(expand("/i", "/o", "{WT}", true), "/tmp/w$t:x");
    EXPECT_EQ(expand("/i", "/o", "{TPE}", true).find('{'), std::string::npos);
    saved ? setenv("TMPDIR", restore.c_str(), 1) : unsetenv("TMPDIR");
}

// A file or folder named after placeholders is inserted as it is, in result names and in
// scripts alike: "{IE}.mp4" must never become another file's name.
TEST(ExpandPlaceholdersTest, TheInputsNameIsNeverReadAsPlaceholders) {
    const std::string tp = ExecutableDir();
    struct NameCase {
        const char* input;
        const char* text;
        bool scriptMode;
        const char* expected;
    };
    const NameCase cases[] = {
        {"/m/{IE}.mp4", "{OP}/{IN}.mkv", false, "/o/{IE}.mkv"},
        {"/m/{IE}.mp4", "\"{I}\" \"{OP}/{IN}.mkv\"", true, "\"/m/{IE}.mp4\" \"/o/{IE}.mkv\""},
        {"/m/{I}{IN}.{IE}", "{I}|{IN}|{IE}", false, "/m/{I}{IN}.{IE}|{I}{IN}|{IE}"},
        {"/{OP}{TP}/{TPE}{WT}.mp4", "{IP}|{IN}", false, "/{OP}{TP}|{TPE}{WT}"},
        {"/{OP}{TP}/{TPE}{WT}.mp4", "{I}", true, "/{OP}{TP}/{TPE}{WT}.mp4"},
        {"/{IP}/$x{TP}.mp4", "{IP}/{IN}", true, "/{IP}/\\$x{TP}"},
        {"/m/x.{TP}", "{OP}/{IN}.{IE}.mkv", false, "/o/x.{TP}.mkv"},
        {"/m/x.{WT}{TPE}", "\"{IE}\"", true, "\"{WT}{TPE}\""},
        // A name that completes a placeholder with the template's text around it.
        {"/m/IE", "{{IN}}.{{I}}", false, "{IE}.{/m/IE}"},
        {"/m/{TP", "{I}}", false, "/m/{TP}"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(expand(c.input, "/o", c.text, c.scriptMode), c.expected) << c.input << c.text;
    // The program folder after a name like it still gets its own value.
    EXPECT_EQ(expand("/m/{TP}.mp4", "/o", "{IN}-{TP}", false), "{TP}-" + tp);
}

TEST(ExpandPlaceholdersTest, PlaceholdersInTheOutputFolderAreExpanded) {
    // A saved output folder may name the program folder.
    EXPECT_EQ(expand("/i.mp4", "{TP}/out/", "{OP}/{IN}", false), ExecutableDir() + "/out/i");
    EXPECT_EQ(expand("/i.mp4", "/o/{WT}", "{OP}", true), "/o/" + TempFolder());
    // The input's placeholders come before it: an output folder holding them keeps them.
    EXPECT_EQ(expand("/i.mp4", "/o/{IN}", "{OP}", false), "/o/{IN}");

    // Once: a temporary folder named after a placeholder is inserted as it is.
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", "/t/{TPE}", 1);
    EXPECT_EQ(expand("/i.mp4", "{WT}/o", "{OP}", false), "/t/{TPE}/o");
    saved ? setenv("TMPDIR", restore.c_str(), 1) : unsetenv("TMPDIR");
}

// With the results beside the source, {OP} is the source's folder: a path, inserted as it is
// like {IP}, in result names and scripts alike. The template's own fixed folders still count.
TEST(ExpandPlaceholdersTest, TheSourcesFolderIsNeverReadAsPlaceholders) {
    const std::string tp = ExecutableDir();
    struct FolderCase {
        const char* input;
        const char* text;
        bool scriptMode;
        std::string expected;
    };
    const FolderCase cases[] = {
        {"/m/x{TP}/a.dat", "{OP}/{IN}.mkv", false, "/m/x{TP}/a.mkv"},
        {"/m/{WT}{TPE}/a.dat", "\"{OP}/{IN}.mkv\"", true, "\"/m/{WT}{TPE}/a.mkv\""},
        {"/m/$x{TP}/a.dat", "\"{OP}\" {TP}", true, "\"/m/\\$x{TP}\" " + tp},
        {"/{OP}/a.dat", "{OP}|{IP}", false, "/{OP}|/{OP}"},
    };
    for (const FolderCase& c : cases) {
        const TOutputFolder beside = TOutputFolder::BesideSource(c.input);
        EXPECT_EQ(TTranscoder::ExpandPlaceholders(c.input, beside, c.text, c.scriptMode),
                  c.expected)
            << c.input << " " << c.text;
    }
    // The same folder, chosen by the user, is a template.
    EXPECT_EQ(expand("/m/x{TP}/a.dat", "/m/x{TP}", "{OP}", false), "/m/x" + tp);
}

TEST(ExpandPlaceholdersTest, PlayAndInfoCommandsUseFakeOutputFolder) {
    EXPECT_EQ(expand("/v/a b.mkv", "fake", "\"/bin/ffplay\" -i \"{I}\" {OP}", false),
              "\"/bin/ffplay\" -i \"/v/a b.mkv\" fake");
}

} // namespace

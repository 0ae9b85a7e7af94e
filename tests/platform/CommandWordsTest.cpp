/*
 * Tests two command-line helpers. SplitCommandWords cuts a text into words the way a shell quotes
 * them but expands nothing. FindProgram looks up a word in PATH only when the word has no folder
 * in it.
 */
#include "platform/CommandWords.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string>;

// From the cases: spaces, tabs and line breaks separate words. Quoted parts join the text next to
// them into one word. Inside double quotes a backslash escapes only ", \, $ and `. Single quotes
// keep everything. An unclosed quote runs to the end of the text.
TEST(SplitCommandWordsTest, QuotesGroupAndNothingIsExpanded) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t\r\n ", {}},
        {"prog", {"prog"}},
        {"  a   b\tc\nd ", {"a", "b", "c", "d"}},
        {R"("/opt/my tools/play" -i "{I}")", {"/opt/my tools/play", "-i", "{I}"}},
        {R"(-x"a b"'c d'e)", {"-xa bc de"}},
        {R"("" '' x)", {"", "", "x"}},
        {R"("a\"b\\c\$d\`e\nf")", {R"(a"b\c$d`e\nf)"}},
        {R"('a\"b' c\d)", {R"(a\"b)", R"(c\d)"}},
        {R"x($HOME `id` * ~ ${X} "$(id)")x", {"$HOME", "`id`", "*", "~", "${X}", "$(id)"}},
        {R"(a "unclosed b)", {"a", "unclosed b"}},
        {"a 'unclosed", {"a", "unclosed"}},
        {R"(a "b" \)", {"a", "b", "\\"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

TEST(FindProgramTest, SearchesPathOnlyForAWordWithoutAFolder) {
    testsupport::TempDir dir;
    const fs::path first = dir.path() / "first";
    const fs::path second = dir.path() / "second";
    const fs::path plain = dir.write("first/tool", "not executable");
    const fs::path tool = dir.write("second/tool", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    fs::create_directories(second / "folder-tool");
    fs::permissions(second / "folder-tool", fs::perms::owner_all);
    // Entries are first, an empty entry, then second, in that order.
    testsupport::ScopedEnv path("PATH", first.string() + "::" + second.string());

    // A file that cannot be executed and a folder are passed over, as the system's search does.
    EXPECT_EQ(FindProgram("tool"), tool.string());
    EXPECT_EQ(FindProgram("folder-tool"), "");
    EXPECT_EQ(FindProgram("missing"), "");
    EXPECT_EQ(FindProgram(""), "");
    // With a folder in it the word is the program as it stands, found or not.
    EXPECT_EQ(FindProgram(plain.string()), plain.string());
    EXPECT_EQ(FindProgram("./missing"), "./missing");

    // An empty entry of PATH is the current folder.
    const fs::path here = fs::current_path();
    fs::current_path(second);
    // The search reaches the empty entry (the current folder, here second) before second itself,
    // so it gives "./tool" and not the absolute path.
    EXPECT_EQ(FindProgram("tool"), "./tool");
    fs::current_path(here);
}

TEST(FindProgramTest, WithoutPathTheDefaultSearchPathIsUsed) {
    testsupport::ScopedEnv path("PATH", std::nullopt);
    // With PATH unset, the test expects the default search path to include /bin.
    EXPECT_EQ(FindProgram("sh"), "/bin/sh");
}

} // namespace

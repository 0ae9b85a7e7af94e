/*
 * Checks two helpers. MakeValidFileName swaps the characters a file name may not hold for ';'.
 * SaveAnsiTextToFile writes text as a file's whole bytes and reports whether it succeeded.
 */
#include "platform/Misc.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(MiscTest, MakeValidFileNameReplacesWhatAFileNameMayNotHold) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"a<b", "a;b"},
        {"a>b", "a;b"},
        {"9:33:53", "9;33;53"},
        {"say \"hi\"", "say ;hi;"},
        {"12/14/2026", "12;14;2026"},
        {"a\\b", "a;b"},
        {"a|b", "a;b"},
        {"<>:\"/\\|", ";;;;;;;"},
        {std::string("tab\tnul") + '\0' + "\x1f end\x7f", "tab;nul;; end\x7f"},
        {"\r\n", ";;"},
        {"what?*.txt", "what?*.txt"},
        {"14.12.2026 \xd0\xbb\xd0\xbe\xd0\xb3", "14.12.2026 \xd0\xbb\xd0\xbe\xd0\xb3"},
        {"\x80\xff", "\x80\xff"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeValidFileName(c.name), c.expected) << c.name;
}

TEST(MiscTest, SaveAnsiTextToFileWritesTheBytesAsTheWholeFile) {
    testsupport::TempDir dir;
    // The file starts 5000 bytes long, so matching the shorter text shows that the old contents
    // are cut off.
    const fs::path file = dir.write("log.txt", std::string(5000, 'x'));
    const std::string text = "line 1\nстрока 2\n\xff\x01";
    EXPECT_TRUE(SaveAnsiTextToFile(file.string(), text));
    EXPECT_EQ(testsupport::readFile(file), text);
    // No byte-order mark and nothing after the bytes; an empty text empties the file.
    EXPECT_TRUE(SaveAnsiTextToFile(file.string(), ""));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(MiscTest, SaveAnsiTextToFileReportsEveryFailure) {
    testsupport::TempDir dir;
    // A missing parent folder and a path that is a folder both give false.
    EXPECT_FALSE(SaveAnsiTextToFile((dir.path() / "missing" / "log.txt").string(), "x"));
    EXPECT_FALSE(SaveAnsiTextToFile(dir.str(), "x"));
    // A full disk: the write stores nothing.
    EXPECT_FALSE(SaveAnsiTextToFile("/dev/full", "x"));
    // Writing no bytes to /dev/full succeeds, so the failure above comes from the write, not from
    // opening the device.
    EXPECT_TRUE(SaveAnsiTextToFile("/dev/full", ""));
}

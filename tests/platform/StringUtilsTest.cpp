#include "platform/StringUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StringUtils, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(Trim("\xD0\x90"), "\xD0\x90"); // non-ASCII bytes are never blanks
}

TEST(StringUtils, CaseRulesTouchOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("ru-Ж"), "RU-Ж");
    EXPECT_EQ(LowerCase("EN"), "en");
    EXPECT_TRUE(SameText("Profiles", "PROFILES"));
    EXPECT_FALSE(SameText("Ж", "ж"));
    EXPECT_LT(CompareText("a.xml", "B.xml"), 0);
    EXPECT_GT(CompareText("ab", "A"), 0);
}

TEST(StringUtils, UnicodeComparisonIgnoresTheCaseOfEveryLetter) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"аудио.xml", "Видео.xml", -1},
        {"Звук.xml", "аудио.xml", 1},
        {"видео", "ВИДЕО", 0},
        {"ёж", "Ёж", 0},
        {"écran", "ÉCRAN", 0},
        {"ωμέγα", "ΩΜΈΓΑ", 0},
        {"Zebra", "ärger", -1}, // letters outside ASCII come after it
        {"ab", "AB", 0},
        {"a", "AB", -1},
        {"_", "a", 1}, // as CompareText: the upper-case forms decide
        {"x\xFF", "x\xFF", 0},
        {"x\xFF", "xя", 1},      // a stray byte sorts after every character
        {"\xD0", "\xD0\xB0", 1}, // a cut sequence too
    };
    for (const Case& c : cases) {
        const int order = CompareUnicodeText(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
        const int reverse = CompareUnicodeText(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " / " << c.a;
    }
}

TEST(StringUtils, UnicodeCaseMappingCoversEveryLetter) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"ру", "РУ", "ру"},
        {"Ёж-éΩ", "ЁЖ-ÉΩ", "ёж-éω"},
        {"en_US.1", "EN_US.1", "en_us.1"},
        {"", "", ""},
        {"a\xFFб\xD0", "A\xFFБ\xD0", "a\xFFб\xD0"}, // stray bytes stay as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeUpperCase(c.text), c.upper) << c.text;
        EXPECT_EQ(UnicodeLowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(CompareUnicodeText(UnicodeUpperCase(c.text), c.text), 0) << c.text;
    }
}

// Characters without a case at each end of every UTF-8 length come back byte for byte, and a
// mapping that changes a character's length is encoded at its new length.
TEST(StringUtils, CaseMappingKeepsValidUtf8AtEveryLength) {
    const char* unchanged[] = {
        "\x7F",             // U+007F, the last of one byte
        "\xC2\x80",         // U+0080, the first of two
        "\xDF\xBF",         // U+07FF, the last of two
        "\xE0\xA0\x80",     // U+0800, the first of three
        "\xEF\xBF\xBF",     // U+FFFF, the last of three
        "\xF0\x90\x80\x80", // U+10000, the first of four
        "\xF4\x8F\xBF\xBF", // U+10FFFF, the last of all
    };
    for (const char* text : unchanged) {
        EXPECT_EQ(UnicodeUpperCase(text), text) << testing::PrintToString(text);
        EXPECT_EQ(UnicodeLowerCase(text), text) << testing::PrintToString(text);
        EXPECT_EQ(CompareUnicodeText(text, text), 0) << testing::PrintToString(text);
    }
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"\xC4\xB1", "I", "\xC4\xB1"},                // dotless i: two bytes to one
        {"\xE2\xB1\xA5", "\xC8\xBA", "\xE2\xB1\xA5"}, // U+2C65 to U+023A: three to two
        {"\xE1\xBA\x9E", "\xE1\xBA\x9E", "\xC3\x9F"}, // capital sharp s: three to two
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"}, // Deseret, four bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeUpperCase(c.text), c.upper) << testing::PrintToString(c.text);
        EXPECT_EQ(UnicodeLowerCase(c.text), c.lower) << testing::PrintToString(c.text);
        EXPECT_TRUE(IsValidUtf8(UnicodeUpperCase(c.text))) << testing::PrintToString(c.text);
    }
}

TEST(StringUtils, ReplaceAllIsCaseSensitiveAndDoesNotRescan) {
    EXPECT_EQ(StringReplaceAll("a\\r\\nb\\R\\N", "\\r\\n", "\n"), "a\nb\\R\\N");
    EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
}

TEST(StringUtils, SplitLinesAtEveryKindOfLineEnd) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), Lines{});
}

TEST(StringUtils, Utf8ValidationAndLength) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},         {"Профиль", true},           {"\xF0\x9F\x8E\xAC", true},
        {"\xC0\xAF", false},     {"\xED\xA0\x80", false},     {"\xD0", false},
        {"\xE0\x80\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(Utf8Length("Опции"), 5u);
    EXPECT_EQ(Utf8Length("ab"), 2u);
}

} // namespace

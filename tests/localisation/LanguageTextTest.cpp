// The text rules of the language files: escaping, cutting a line into fields, the file name.
#include "localisation/Saveloadstrings.h"
#include "localisation/SplitToList.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"
#include "ui/QtText.h"

#include <gtest/gtest.h>

namespace {

struct TEscapeCase {
    const char* plain;
    const char* escaped;
};

TEST(LanguageText, EscapingTurnsLineBreaksAndTabsIntoPairsAndLeavesBackslashesAlone) {
    const TEscapeCase cases[] = {
        {"", ""},          {"a\r\nb", "a\\r\\nb"},       {"\nСкрипт: \n", "\\nСкрипт: \\n"},
        {"a\tb", "a\\tb"}, {"\r\r\n\t", "\\r\\r\\n\\t"}, {"C:\\dir", "C:\\dir"},
    };
    for (const TEscapeCase& c : cases) {
        EXPECT_EQ(EscapeText(Q(c.plain)), Q(c.escaped)) << c.plain;
        EXPECT_EQ(UnescapeText(Q(c.escaped)), Q(c.plain)) << c.escaped;
    }
}

TEST(LanguageText, UnescapingMatchesThePairsWithTheirCaseInPassOrder) {
    const TEscapeCase cases[] = {
        // A text that held a backslash and n comes back with a line break.
        {"a\nb", "a\\nb"},
        {"a\\\nb", "a\\\\nb"},
        {"a\\Rb", "a\\Rb"},
        {"a\\N\\T", "a\\N\\T"},
        // A pair is matched where it stands; what a pass makes forms no new pair.
        {"\r\\\n", "\\r\\\\n"},
        {"\\\rn", "\\\\rn"},
        {"\\", "\\"},
    };
    for (const TEscapeCase& c : cases)
        EXPECT_EQ(UnescapeText(Q(c.escaped)), Q(c.plain)) << c.escaped;
    // A backslash already followed by n is written as it is.
    EXPECT_EQ(EscapeText(Q("a\\nb")), Q("a\\nb"));
}

struct TSplitCase {
    const char* text;
    const char* separator;
    QStringList pieces;
};

TEST(LanguageText, SplitLeavesNoEmptyPieces) {
    const TSplitCase cases[] = {
        {"TLabel\tForm1.sLabel1.Caption\tText",
         "\t",
         {Q("TLabel"), Q("Form1.sLabel1.Caption"), Q("Text")}},
        {"TLabel\tForm1.sLabel1.Caption\t", "\t", {Q("TLabel"), Q("Form1.sLabel1.Caption")}},
        {"\t\tkind\t\tkey\t\t\ttext\t", "\t", {Q("kind"), Q("key"), Q("text")}},
        {"a\tb\tc\td", "\t", {Q("a"), Q("b"), Q("c"), Q("d")}},
        {"Form1.sLabel1.Caption", ".", {Q("Form1"), Q("sLabel1"), Q("Caption")}},
        {"....", ".", {}},
        {"", "\t", {}},
        {"no separator", "\t", {Q("no separator")}},
        {"a::b::::c", "::", {Q("a"), Q("b"), Q("c")}},
    };
    for (const TSplitCase& c : cases) {
        QStringList pieces{Q("left over")};
        EXPECT_EQ(SplitToList(Q(c.text), Q(c.separator), pieces), c.pieces.size()) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(LanguageText, FormatIntIsDecimal) {
    EXPECT_EQ(FormatInt(0), Q("0"));
    EXPECT_EQ(FormatInt(29), Q("29"));
    EXPECT_EQ(FormatInt(-7), Q("-7"));
}

TEST(LanguageText, TheFileIsNamedAfterTheExecutableInItsDataFolder) {
    const std::string base = ChangeFileExt(ExtractFileName(ExecutablePath()), "");
    EXPECT_EQ(LanguageFileName("RU"), ExecutableDir() + "/Data/" + base + ".RU.ini");
    // The code is used as it is given.
    EXPECT_EQ(LanguageFileName("german"), ExecutableDir() + "/Data/" + base + ".german.ini");
}

} // namespace

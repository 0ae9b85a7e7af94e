/*
 * Checks GetUsageText and the record order it leaves behind. Options taking a value are listed
 * first, then commands, then a fixed table of value types. Each line is padded to a column, with
 * labels taken from HelpLabels or from built-in text. The main set comes from
 * DeclareMainParameters, the rest are built by hand, and StoreFixture keeps every store's folders
 * inside a temporary directory.
 */
#include "StoreFixture.h"
#include "settings/Parameters.h"

#include "platform/StringUtils.h"

#include <gtest/gtest.h>

namespace {

// StoreFixture supplies the temporary folders and add().
class UsageTextTest : public ::testing::Test, public StoreFixture {};

// The main set shows five options and four commands, each block sorted by option, with built-in
// labels; the text ends in a newline and has no carriage returns.
TEST_F(UsageTextTest, MainSetWithTheBuiltInLabels) {
    DeclareMainParameters();
    const std::vector<std::string> expected = {
        "Options:",
        "-l string         установить язык интерфейса",
        "-o string         папка результатов",
        "-p string         выбранные профили: {\"Selected\":[\"название1\",\"название2\"]}",
        "-uo boolean       сохранять все результаты в указанную папку",
        "-v boolean        открывать окно отладки",
        "",
        "Commands:",
        "-h                показать справку",
        "-r                запустить обработку файлов при старте программы",
        "-s                не показывать окно программы",
        "-x                завершить программу после обработки",
        "",
        "Options types:",
        "string       character string",
        "boolean      0 or 1. 0 - false, 1 - true",
        "integer      integer number",
        "float        floating-point number",
    };
    const std::string text = MainParameters->GetUsageText();
    EXPECT_EQ(SplitLines(text), expected);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// GetUsageText sorts the store's records in place by option, empty options first, yet FindByID and
// GetValue still find records by ID afterwards.
TEST_F(UsageTextTest, TheListStaysSortedByOptionAndIdentifiersHold) {
    DeclareMainParameters();
    MainParameters->GetUsageText();
    std::vector<std::string> options;
    for (int32_t i = 0; i < MainParameters->Count(); ++i)
        options.push_back(MainParameters->Items(i)->Option);
    const std::vector<std::string> expected = {"",  "",  "",  "",  "",  "",   "",  "", "h",
                                               "l", "o", "p", "r", "s", "uo", "v", "x"};
    EXPECT_EQ(options, expected);
    EXPECT_EQ(MainParameters->FindByID(MaximizedID)->Name, "Maximized");
    EXPECT_EQ(MainParameters->FindByID(TransTypeID)->Name, "TransType");
    EXPECT_EQ(MainParameters->GetValue(WindowWidthID), Variant(int32_t{-1}));
}

// Without a language file every part and every kind of value has its built-in label.
TEST_F(UsageTextTest, EveryKindAndPartShowsItsBuiltInLabel) {
    // One option per kind: the varShortInt "c" goes under Commands without a type word, and code
    // 42 shows as "value".
    TAppParameters set("C", "A");
    const std::pair<const char*, int32_t> options[] = {
        {"b", varBoolean}, {"c", varShortInt}, {"f", varDouble},
        {"i", varInteger}, {"s", varString},   {"u", 42},
    };
    for (const auto& [option, type] : options)
        set.Add(std::make_unique<TAppParameter>(std::string("P") + option, option, stNone, "", type,
                                                Variant(), "", std::string("help ") + option));
    const std::vector<std::string> expected = {
        "Options:",
        "-b boolean        help b",
        "-f float          help f",
        "-i integer        help i",
        "-s string         help s",
        "-u value          help u",
        "",
        "Commands:",
        "-c                help c",
        "",
        "Options types:",
        "string       character string",
        "boolean      0 or 1. 0 - false, 1 - true",
        "integer      integer number",
        "float        floating-point number",
    };
    EXPECT_EQ(SplitLines(set.GetUsageText()), expected);
}

// Padding counts characters, not bytes, so Cyrillic labels line up with ASCII ones; an option
// longer than the column is never cut.
TEST_F(UsageTextTest, PaddingCountsCharactersAndNeverCuts) {
    TAppParameters set("C", "A");
    add(set, "Lang", 3, varString, "");
    add(set, "VeryLong", 3, varInteger, int32_t{0});
    add(set, "Other", 3, 99, int32_t{0});
    // Options and help are set on the records after add, which declared none.
    set.Items(0)->Option = "l";
    set.Items(0)->Help = "язык";
    set.Items(1)->Option = "averyverylongname";
    set.Items(1)->Help = "long";
    // "B" sorts before "l" because the sort ignores ASCII case; its empty help leaves the trailing
    // padding.
    set.Items(2)->Option = "B";
    // As the expected lines show, HelpLabels 3, 7 and 8 replace the string kind word, the types
    // heading word and the string description.
    set.HelpLabels[3] = "строка";
    set.HelpLabels[7] = "Типы";
    set.HelpLabels[8] = "текст";
    const std::vector<std::string> expected = {
        "Options:",
        "-averyverylongname integer  long",
        "-B value          ",
        "-l строка         язык",
        "",
        "Типы:",
        "строка       текст",
        "boolean      0 or 1. 0 - false, 1 - true",
        "integer      integer number",
        "float        floating-point number",
    };
    EXPECT_EQ(SplitLines(set.GetUsageText()), expected);
}

// Without listed options the text keeps the Options heading, an empty line and the types table,
// seven lines in all, with no Commands block.
TEST_F(UsageTextTest, SetWithoutOptionsHasOnlyTheHeadingAndTypes) {
    TAppParameters set("C", "A");
    add(set, "Width", 3, varInteger, int32_t{0});
    add(set, "Quiet", 3, varShortInt, int32_t{0}); // a command without an option is not listed
    const std::string text = set.GetUsageText();
    EXPECT_EQ(text.substr(0, 24), "Options:\n\nOptions types:");
    EXPECT_EQ(SplitLines(text).size(), 7u);
}

// ASCII case is ignored, so "abc" equals "ABC", and an empty option sorts before any other.
TEST_F(UsageTextTest, OptionsCompareWithoutRegardToAsciiCase) {
    TAppParameter a("A", "abc", 7, "", varString, "", "", "");
    TAppParameter b("B", "ABD", 7, "", varString, "", "", "");
    TAppParameter none("N", "", 7, "", varString, "", "", "");
    TAppParameter same("S", "ABC", 7, "", varString, "", "", "");
    EXPECT_LT(CompareParameterOptions(&a, &b), 0);
    EXPECT_GT(CompareParameterOptions(&b, &a), 0);
    EXPECT_EQ(CompareParameterOptions(&a, &same), 0);
    EXPECT_LT(CompareParameterOptions(&none, &a), 0);
}

} // namespace

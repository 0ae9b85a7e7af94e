/*
 * Checks the global message table that FillAppStrings fills: its size, selected entries by index,
 * bounds-checked reading and replacing, and the start-up values of the language code, saved
 * caption and version texts.
 */
#include "appstrings/Appstrings.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class AppstringsTest : public ::testing::Test {
protected:
    // Fills the table once for the fixture's tests; the other two tests here read globals that do
    // not depend on it.
    static void SetUpTestSuite() { FillAppStrings(); }
};

TEST_F(AppstringsTest, FillsThirtyOneTextsInIndexOrder) {
    // 31 entries means valid indexes 0 to 30, which the bounds checks below rely on.
    ASSERT_EQ(Appstrings.Count(), 31);
    EXPECT_EQ(Appstrings.Strings(0), "Перекодировать (%d)");
    EXPECT_EQ(Appstrings.Strings(9), "\nСкрипт: \n");
    EXPECT_EQ(Appstrings.Strings(11),
              "Использование:\nKorvex [опции] [команды] [вх_файл [вх_файл2 ...]]\n");
    EXPECT_EQ(Appstrings.Strings(25), "Ошибка! Имена исходного и конечного файлов совпадают");
    EXPECT_EQ(Appstrings.Strings(26), "Правообладатель: ");
    EXPECT_EQ(Appstrings.Strings(29), "Сделать пожертвование...");
    EXPECT_EQ(Appstrings.Strings(TAppText::EarlierResultError),
              "Ошибка! Результат заменил бы файл \"%s\", созданный предыдущим заданием этого "
              "пакета");
}

TEST_F(AppstringsTest, ReplacesOnlyExistingEntries) {
    // Saves entry 7 and restores it at the end, so the shared global table is left as filled. A
    // failed EXPECT does not return early, so the restore still runs.
    const std::string saved = Appstrings.Strings(7);
    Appstrings.Replace(7, "Create");
    EXPECT_EQ(Appstrings.Strings(7), "Create");
    // Index 31 is one past the end, so it throws out_of_range instead of growing the table.
    EXPECT_THROW(Appstrings.Replace(31, "x"), std::out_of_range);
    EXPECT_THROW(Appstrings.Strings(-1), std::out_of_range);
    EXPECT_EQ(Appstrings.Count(), 31);
    Appstrings.Replace(7, saved);
}

TEST(GlobalStateTest, StartsWithRussianAndNoCaption) {
    EXPECT_EQ(LanguageCode, "RU");
    EXPECT_TRUE(SavedProcessCaption.empty());
}

TEST(VersionTest, ShortAndFullFormsAndTitle) {
    EXPECT_EQ(GetVersionText(false), "1.5");
    EXPECT_EQ(GetVersionText(true), "1.5.0.0");
    EXPECT_EQ(GetMainWindowTitle(), "Ostrel Trancoder 1.5");
}

} // namespace

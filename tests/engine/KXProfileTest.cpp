/*
 * Tests three parts of profile handling: picking a title from localized strings by language code,
 * reading a post-action keyword into its code, and the defaults of a new profile. Each title case
 * builds a fresh list and looks up one code, so the cases do not affect each other.
 */
#include "engine/KXProfile.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// Adds one entry per pair in the given order, so the first pair is the fallback when neither the
// exact code nor "EN" gives a title.
void fill(TKXPLocalizedStrings& titles,
          std::initializer_list<std::pair<const char*, const char*>> pairs) {
    for (const auto& [lang, text] : pairs)
        titles.Add(new TKXPLocalizedString{lang, text});
}

struct TitleCase {
    std::initializer_list<std::pair<const char*, const char*>> titles;
    const char* lang;
    const char* expected;
};

TEST(GetLocalizedTitleTest, PrefersExactThenEnglishThenFirst) {
    const TitleCase cases[] = {
        {{{"RU", "Видео"}, {"EN", "Video"}}, "RU", "Видео"},
        {{{"RU", "Видео"}, {"EN", "Video"}}, "EN", "Video"},
        {{{"RU", "Видео"}, {"EN", "Video"}}, "DE", "Video"},
        {{{"RU", "Видео"}, {"EN", "Video"}}, "en", "Video"}, // codes compare exactly
        {{{"RU", "Видео"}}, "DE", "Видео"},
        {{{"DE", "Film"}, {"EN", ""}}, "RU", "Film"},
        {{{"RU", ""}, {"EN", "Video"}}, "RU", ""},
        {{}, "RU", ""},
        {{}, "EN", ""},
    };
    for (const TitleCase& c : cases) {
        TKXPLocalizedStrings titles;
        fill(titles, c.titles);
        // An exact match stands even when its text is empty ("RU" gives ""), but an empty "EN" is
        // passed over: with DE "Film" and EN "", "RU" gives "Film".
        EXPECT_EQ(GetLocalizedTitle(titles, c.lang), c.expected) << "lang " << c.lang;
    }
}

TEST(ParsePostActionTest, KeywordsInAnyCaseOnly) {
    // Case is ignored, but surrounding spaces, a newline or a hyphen give 0; "EMAIL" maps to 1 and
    // "FOLDER" to 2.
    const std::pair<const char*, int32_t> cases[] = {
        {"EMAIL", 1},  {"email", 1},  {"eMaIl", 1}, {"FOLDER", 2}, {"Folder", 2},   {" EMAIL", 0},
        {"EMAIL ", 0}, {"E-MAIL", 0}, {"", 0},      {"NONE", 0},   {"FOLDER\n", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(ParsePostAction(text), code) << '"' << text << '"';
}

TEST(KXProfileTest, NewProfileHasDefaults) {
    const TKXProfile profile;
    EXPECT_EQ(profile.PassCount, 1);
    EXPECT_EQ(profile.PostAction, 0);
    EXPECT_TRUE(profile.Script.empty());
    EXPECT_EQ(profile.Titles.Count(), 0);
    EXPECT_TRUE(profile.ResultFileNames.empty());
    EXPECT_EQ(profile.Section, nullptr);
}

} // namespace

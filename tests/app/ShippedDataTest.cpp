// What the bundle ships in Data/: the English language file and the two help pages, plain
// HTML that reaches nothing outside itself.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

// The pages are read from the built bundle's Data folder, whose root comes from the build
// definition KORVEX_BUNDLE_BUILD_DIR.
const fs::path Data = fs::path(KORVEX_BUNDLE_BUILD_DIR) / "Data";

// Collects the first capture group of every match; the set drops repeats, so a link used twice is
// checked once.
std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(ShippedData, TheHelpPagesArePlainHtmlWhoseLinksStayInThePage) {
    for (const char* name : {"Help_en.html", "Help_ru.html"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(Data / name));
        const std::string page = testsupport::readFile(Data / name);
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        // A bare substring search, so any of these fails the page even inside its text.
        for (const char* outside : {"<script", "src=", "<link", "url(", "<iframe", "<object"})
            EXPECT_EQ(page.find(outside), std::string::npos) << outside;
        const std::set<std::string> ids = matches(page, std::regex(R"re(id="([^"]+)")re"));
        const std::set<std::string> links = matches(page, std::regex(R"re(href="([^"]*)")re"));
        EXPECT_FALSE(links.empty());
        for (const std::string& link : links) {
            // rfind at position 0 is a prefix test; asserting here stops an empty or outside link
            // before substr runs.
            ASSERT_EQ(link.rfind('#', 0), 0u) << link;
            // For example "#install" drops its '#' and must match exactly one id="install".
            EXPECT_EQ(ids.count(link.substr(1)), 1u) << link;
        }
    }
}

TEST(ShippedData, TheEnglishLanguageFileIsInTheBundle) {
    const std::string file = testsupport::readFile(Data / "Korvex.EN.ini");
    // The file must begin with the UTF-8 byte order mark, then a tab-separated first entry.
    EXPECT_EQ(file.rfind("\xEF\xBB\xBFTLabel\tForm1.Label1.Caption\t1. ", 0), 0u);
    // The entry must sit between CRLF line ends.
    EXPECT_NE(file.find("\r\nString\t29\tMake a donation...\r\n"), std::string::npos);
}

} // namespace
